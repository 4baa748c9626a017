/*
 * Holds the rows behind the keyword lookup; a keyword found here may still have no class, which
 * the factory's own rows decide.
 */
#include "engine/object_factory.h"

#include "engine/keywords.h"

// A new row goes in at its place in byte order: CONDITION stands before COPY-FILES because N sorts
// before P.
const NAME_VALUE ObjectTypeTable[] = {
    {"ASSIGN", TypeAssign},
    {"BOOT", TypeBoot},
    {"CONDITION", TypeCondition},
    {"COPY-FILES", TypeCopyFiles},
    {"DELETE-FILES", TypeDeleteFiles},
    {"HTTP-REQUEST", TypeHttpRequest},
    {"IMMEDIATE", TypeImmediate},
    {"ODBC", TypeOdbc},
    {"POPUP", TypePopup},
    {"READ-FILE", TypeReadFile},
    {"RECEIVE-MAIL", TypeReceiveMail},
    {"RENAME-FILES", TypeRenameFiles},
    {"RUN", TypeRun},
    {"SEND-MAIL", TypeSendMail},
    {"SERVICE-CONTROL", TypeServiceControl},
    {"STOP", TypeStop},
    {"TIMER", TypeTimer},
    {"WAIT", TypeWait},
    {"WRITE-FILE", TypeWriteFile},
    {"WRITE-LOG", TypeWriteLog},
    {"XML", TypeXml},
};
const int ObjectTypeTableCount = sizeof ObjectTypeTable / sizeof ObjectTypeTable[0];

int32_t ObjectTypeCode(const char* keyword) {
    return FindNameValue(ObjectTypeTable, ObjectTypeTableCount, keyword);
}

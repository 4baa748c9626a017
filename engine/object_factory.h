// The object type table (keyword of the element, type code of the class)
// and the factory that creates an object of a pool by its type code.
#pragma once

#include <cstdint>

#include "foundation/strings.h"  // NAME_VALUE

class OBJECT;
class OBJECT_OWNER;

enum OBJECT_TYPE_CODE : int32_t {
    TypeBoot = 100,
    TypeRun = 101,
    TypeCopyFiles = 102,
    TypeDeleteFiles = 103,
    TypeRenameFiles = 104,
    TypeOdbc = 105,
    TypeWait = 106,
    TypeSendMail = 107,
    TypeWriteLog = 108,
    TypePopup = 109,
    TypeReadFile = 110,
    TypeWriteFile = 111,
    TypeServiceControl = 112,
    TypeAssign = 113,
    TypeReceiveMail = 114,
    TypeXml = 115,
    TypeHttpRequest = 116,
    TypeTimer = 200,
    TypeImmediate = 201,
    TypeCondition = 300,
    TypeStop = 301,
};

// Sorted by keyword in byte order.
extern const NAME_VALUE ObjectTypeTable[];
extern const int ObjectTypeTableCount;

// Exact, case-sensitive; 0 for a name that is no keyword.
int32_t ObjectTypeCode(const char* keyword);

// Whether this build has a class for the code; a keyword of the table may
// still lack one while its class is being written.
bool HasObjectClass(int32_t code);

// A new object owned by the pool; null for a code without a class, or when
// memory runs out.
OBJECT* CreateObjectByType(OBJECT_OWNER* owner, int32_t code);

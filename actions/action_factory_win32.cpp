/*
 * Turns a type code into a new action object by looking it up in one table of codes and creation
 * functions. The engine's object factory reaches the table through two callbacks in kFactory,
 * which RegisterActionClasses hands over. The check for a class and the creation of an object both
 * search with FindActionClass, so a code reported as present is also one that has a creation
 * function.
 */
#include "actions/action_factory.h"

#include "actions/assign.h"
#include "actions/boot.h"
#include "actions/copy_files.h"
#include "actions/delete_files.h"
#include "actions/http_request.h"
#include "actions/odbc_action.h"
#include "actions/popup.h"
#include "actions/read_file.h"
#include "actions/receive_mail.h"
#include "actions/rename_files.h"
#include "actions/run_program.h"
#include "actions/send_mail.h"
#include "actions/service_control.h"
#include "actions/wait.h"
#include "actions/write_file.h"
#include "actions/write_log.h"
#include "actions/xml_action.h"
#include "engine/object_factory.h"

namespace {

// One row per action class; a keyword without a row loads as "no class".
const OBJECT_CLASS_ROW kActionClasses[] = {
    {TypeBoot, CreateObjectOf<ACTION_BOOT>},
    {TypeRun, CreateObjectOf<ACTION_RUN>},
    {TypeCopyFiles, CreateObjectOf<ACTION_COPY_FILES>},
    {TypeDeleteFiles, CreateObjectOf<ACTION_DELETE_FILES>},
    {TypeRenameFiles, CreateObjectOf<ACTION_RENAME_FILES>},
    {TypeOdbc, CreateObjectOf<ACTION_ODBC>},
    {TypeWait, CreateObjectOf<ACTION_WAIT>},
    {TypeSendMail, CreateObjectOf<ACTION_SEND_MAIL>},
    {TypeWriteLog, CreateObjectOf<ACTION_WRITE_LOG>},
    {TypePopup, CreateObjectOf<ACTION_POPUP>},
    {TypeReadFile, CreateObjectOf<ACTION_READ_FILE>},
    {TypeWriteFile, CreateObjectOf<ACTION_WRITE_FILE>},
    {TypeServiceControl, CreateObjectOf<ACTION_SERVICE_CONTROL>},
    {TypeAssign, CreateObjectOf<ACTION_ASSIGN>},
    {TypeReceiveMail, CreateObjectOf<ACTION_RECEIVE_MAIL>},
    {TypeXml, CreateObjectOf<ACTION_XML>},
    {TypeHttpRequest, CreateObjectOf<ACTION_HTTP_REQUEST>},
};

// The row count comes from the array itself, so a new row needs no change here.
const OBJECT_CLASS_ROW* FindActionClass(int32_t code) {
    return FindClassRow(kActionClasses, sizeof kActionClasses / sizeof kActionClasses[0], code);
}

// Adapts the argument order: the callback takes the owner first, CreateActionObject the code
// first.
OBJECT* CreateForOwner(OBJECT_OWNER* owner, int32_t code) { return CreateActionObject(code, owner); }

// Only its address is handed over, so it has static storage and outlasts each use of the
// registration.
const ACTION_CLASS_FACTORY kFactory = {HasActionClass, CreateForOwner};

}  // namespace

void RegisterActionClasses() { SetActionClassFactory(&kFactory); }

bool HasActionClass(int32_t typeCode) { return FindActionClass(typeCode) != nullptr; }

// A code without a row gives null and nothing is created, so callers check the result before using
// it.
OBJECT* CreateActionObject(int32_t typeCode, OBJECT_OWNER* owner) {
    const OBJECT_CLASS_ROW* row = FindActionClass(typeCode);
    return row != nullptr ? row->create(owner) : nullptr;
}

#include "actions/action_factory.h"

#include <new>

#include "actions/boot.h"
#include "actions/copy_files.h"
#include "actions/delete_files.h"
#include "actions/popup.h"
#include "actions/rename_files.h"
#include "actions/run_program.h"
#include "actions/service_control.h"
#include "actions/write_file.h"
#include "actions/write_log.h"

OBJECT* CreateActionObject(int32_t typeCode, OBJECT_OWNER* owner) {
    switch (typeCode) {
    case ActionTypeBoot: return new (std::nothrow) ACTION_BOOT(owner);
    case ActionTypeRun: return new (std::nothrow) ACTION_RUN(owner);
    case ActionTypeCopyFiles: return new (std::nothrow) ACTION_COPY_FILES(owner);
    case ActionTypeDeleteFiles: return new (std::nothrow) ACTION_DELETE_FILES(owner);
    case ActionTypeRenameFiles: return new (std::nothrow) ACTION_RENAME_FILES(owner);
    case ActionTypeWriteLog: return new (std::nothrow) ACTION_WRITE_LOG(owner);
    case ActionTypePopup: return new (std::nothrow) ACTION_POPUP(owner);
    case ActionTypeWriteFile: return new (std::nothrow) ACTION_WRITE_FILE(owner);
    case ActionTypeServiceControl: return new (std::nothrow) ACTION_SERVICE_CONTROL(owner);
    default: return nullptr;
    }
}

#include "actions/action_factory.h"

#include <new>

#include "actions/copy_files.h"
#include "actions/odbc_action.h"
#include "actions/write_file.h"
#include "actions/write_log.h"

OBJECT* CreateActionObject(int32_t typeCode, OBJECT_OWNER* owner) {
    switch (typeCode) {
    case ActionTypeCopyFiles: return new (std::nothrow) ACTION_COPY_FILES(owner);
    case ActionTypeOdbc: return new (std::nothrow) ACTION_ODBC(owner);
    case ActionTypeWriteLog: return new (std::nothrow) ACTION_WRITE_LOG(owner);
    case ActionTypeWriteFile: return new (std::nothrow) ACTION_WRITE_FILE(owner);
    default: return nullptr;
    }
}

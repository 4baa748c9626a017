#include "actions/action_factory.h"

#include <new>

#include "actions/assign.h"
#include "actions/copy_files.h"
#include "actions/read_file.h"
#include "actions/wait.h"
#include "actions/write_file.h"
#include "actions/write_log.h"
#include "actions/xml_action.h"

OBJECT* CreateActionObject(int32_t typeCode, OBJECT_OWNER* owner) {
    switch (typeCode) {
    case ActionTypeCopyFiles: return new (std::nothrow) ACTION_COPY_FILES(owner);
    case ActionTypeWait: return new (std::nothrow) ACTION_WAIT(owner);
    case ActionTypeWriteLog: return new (std::nothrow) ACTION_WRITE_LOG(owner);
    case ActionTypeReadFile: return new (std::nothrow) ACTION_READ_FILE(owner);
    case ActionTypeWriteFile: return new (std::nothrow) ACTION_WRITE_FILE(owner);
    case ActionTypeAssign: return new (std::nothrow) ACTION_ASSIGN(owner);
    case ActionTypeXml: return new (std::nothrow) ACTION_XML(owner);
    default: return nullptr;
    }
}

#include "actions/action_factory.h"

#include <new>

#include "actions/copy_files.h"
#include "actions/http_request.h"
#include "actions/receive_mail.h"
#include "actions/send_mail.h"
#include "actions/write_file.h"
#include "actions/write_log.h"

OBJECT* CreateActionObject(int32_t typeCode, OBJECT_OWNER* owner) {
    switch (typeCode) {
    case ActionTypeCopyFiles: return new (std::nothrow) ACTION_COPY_FILES(owner);
    case ActionTypeWriteLog: return new (std::nothrow) ACTION_WRITE_LOG(owner);
    case ActionTypeWriteFile: return new (std::nothrow) ACTION_WRITE_FILE(owner);
    case ActionTypeSendMail: return new (std::nothrow) ACTION_SEND_MAIL(owner);
    case ActionTypeReceiveMail: return new (std::nothrow) ACTION_RECEIVE_MAIL(owner);
    case ActionTypeHttpRequest: return new (std::nothrow) ACTION_HTTP_REQUEST(owner);
    default: return nullptr;
    }
}

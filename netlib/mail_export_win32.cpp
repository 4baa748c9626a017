// The mail export: one connection per mail around the SMTP dialogue.
#include "netlib/netvane.h"
#include "netlib/smtp.h"

// Returns the code of the first step that failed, or 0. A failed open returns at once, with no
// socket to close and reply not passed on. A dialogue that returned 0 can still end in a nonzero
// result from the close.
extern "C" int32_t NETVANE_API Netvane_SendMailViaSMTP(
    const char* server, int32_t port, const char* user, const char* password, const char* sender,
    const char* recipients, const char* subject, const char* body, const char* attachments,
    int32_t timeoutSeconds, char* reply, int32_t capacity) {
    SOCKET socket = INVALID_SOCKET;
    int32_t code = Netvane_OpenConnection(server, port, &socket);
    if (code != 0) return code;
    code = SmtpSendMessage(socket, user, password, sender, recipients, subject, body, attachments,
                           timeoutSeconds, reply, capacity);
    // The close also runs after a failed dialogue, which would otherwise leave the socket open.
    int32_t closed = Netvane_CloseConnection(socket);
    return code != 0 ? code : closed;
}

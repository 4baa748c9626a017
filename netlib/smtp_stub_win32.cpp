// Stand-in until the SMTP dialogue exists: every mail is refused.
#include "netlib/smtp.h"

int32_t SmtpSendMessage(SOCKET socket, const char* user, const char* password, const char* sender,
                        const char* recipients, const char* subject, const char* body,
                        const char* attachments, int32_t timeoutSeconds, char* reply,
                        int32_t capacity) {
    if (reply != nullptr && capacity > 0) reply[0] = '\0';
    return -1;
}

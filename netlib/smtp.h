// The SMTP dialogue of the mail export over an open connection: greeting,
// EHLO (HELO when it is refused), optional AUTH PLAIN, MAIL FROM, RCPT TO, DATA with the message, QUIT.
// Answers 0; -1 when the server refuses a step (its line stays in the
// reply); -2 when an attachment cannot be opened; the Winsock error code of
// a failed send or reply read. Each reply read clears the reply first.
// The connection is the mail export's own: it turns non-blocking, and a
// send that finds no room within the time-out fails with WSAETIMEDOUT.
#pragma once

#include <winsock2.h>

#include <cstdint>

int32_t SmtpSendMessage(SOCKET socket, const char* user, const char* password, const char* sender,
                        const char* recipients, const char* subject, const char* body,
                        const char* attachments, int32_t timeoutSeconds, char* reply,
                        int32_t capacity);

// The Date header's value for now in the local zone.
void FormatMailDate(char* out, int32_t capacity);

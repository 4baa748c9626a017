#include "actions/mail_socket_stream.h"

#include <winsock2.h>

namespace {

// What a wait that a stop request ended answers: the stream's callers take
// any code as the end of the connection.
constexpr int32_t kWaitInterrupted = WSAEINTR;

// Must not answer 0, which the methods below use for success, so a missing code becomes
// WSAECONNABORTED.
int32_t LastError() {
    const int code = WSAGetLastError();
    return code != 0 ? code : WSAECONNABORTED;
}

}  // namespace

int32_t MAIL_SOCKET_STREAM::WaitReadable(int32_t seconds, bool* readable) {
    *readable = false;
    const int wait = MailWaitReadable(socket_, static_cast<int64_t>(seconds) * 1000);
    if (wait == MailWaitFailed) return kWaitInterrupted;
    *readable = wait == MailWaitReady;
    // A time-out is a success too, told apart only by *readable staying false.
    return 0;
}

int32_t MAIL_SOCKET_STREAM::PendingCount(int32_t* count) {
    u_long waiting = 0;
    *count = 0;
    if (ioctlsocket(static_cast<SOCKET>(socket_), FIONREAD, &waiting) != 0) return LastError();
    *count = static_cast<int32_t>(waiting);
    return 0;
}

int32_t MAIL_SOCKET_STREAM::Receive(char* buffer, int32_t length, int32_t* received) {
    *received = 0;
    const int got = recv(static_cast<SOCKET>(socket_), buffer, length, 0);
    // A count of 0 means that the peer ended its side and passes as success.
    if (got < 0) return LastError();
    *received = got;
    return 0;
}

int32_t MAIL_SOCKET_STREAM::Send(const char* data, int32_t length, int32_t* sent) {
    return MailSendSome(socket_, data, length, sent);
}

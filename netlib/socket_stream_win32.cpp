#include "netlib/socket_stream_win32.h"

namespace {

int32_t SocketError() { return static_cast<int32_t>(WSAGetLastError()); }

}  // namespace

int32_t SOCKET_STREAM::WaitReadable(int32_t seconds, bool* readable) {
    *readable = false;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket_, &set);
    timeval limit;
    limit.tv_sec = seconds > 0 ? seconds : 0;
    limit.tv_usec = 0;
    int result = select(0, &set, nullptr, nullptr, &limit);
    if (result == SOCKET_ERROR) return SocketError();
    *readable = result > 0;
    return 0;
}

int32_t SOCKET_STREAM::PendingCount(int32_t* count) {
    u_long pending = 0;
    if (ioctlsocket(socket_, FIONREAD, &pending) == SOCKET_ERROR) return SocketError();
    *count = pending > 0x7FFFFFFFul ? 0x7FFFFFFF : static_cast<int32_t>(pending);
    return 0;
}

int32_t SOCKET_STREAM::Receive(char* buffer, int32_t length, int32_t* received) {
    *received = 0;
    int result = recv(socket_, buffer, length, 0);
    if (result == SOCKET_ERROR) return SocketError();
    *received = result;
    return 0;
}

int32_t SOCKET_STREAM::Send(const char* data, int32_t length, int32_t* sent) {
    *sent = 0;
    int result = send(socket_, data, length, 0);
    if (result == SOCKET_ERROR) return SocketError();
    *sent = result;
    return 0;
}

#include "netlib/socket_stream_win32.h"

#include <windows.h>

namespace {

int32_t SocketError() { return static_cast<int32_t>(WSAGetLastError()); }

}  // namespace

void SOCKET_STREAM::ReceiveFirst(int32_t sendSeconds) {
    u_long nonBlocking = 1;
    receiveFirst_ = ioctlsocket(socket_, FIONBIO, &nonBlocking) == 0;
    sendLimitMs_ = static_cast<int64_t>(sendSeconds > 0 ? sendSeconds : 0) * 1000;
}

int32_t SOCKET_STREAM::Wait(bool forWriting, int64_t milliseconds, bool* ready) {
    *ready = false;
    if (milliseconds < 0) milliseconds = 0;
    fd_set set;
    FD_ZERO(&set);
    FD_SET(socket_, &set);
    timeval limit;
    limit.tv_sec = static_cast<long>(milliseconds / 1000);
    limit.tv_usec = static_cast<long>(milliseconds % 1000) * 1000;
    int result = forWriting ? select(0, nullptr, &set, nullptr, &limit)
                            : select(0, &set, nullptr, nullptr, &limit);
    if (result == SOCKET_ERROR) return SocketError();
    *ready = result > 0;
    return 0;
}

// Negative seconds become 0, a mere poll, because Wait would take a negative count as no limit.
int32_t SOCKET_STREAM::WaitReadable(int32_t seconds, bool* readable) {
    return Wait(false, static_cast<int64_t>(seconds > 0 ? seconds : 0) * 1000, readable);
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

// Three outcomes return 0: bytes came, the peer closed (received 0, quiet false), or time ran out
// (received 0, quiet true).
int32_t SOCKET_STREAM::ReceiveWithin(char* buffer, int32_t length, int32_t seconds,
                                     int32_t* received, bool* quiet) {
    if (!receiveFirst_) return NET_STREAM::ReceiveWithin(buffer, length, seconds, received, quiet);
    *received = 0;
    *quiet = false;
    // The deadline holds across a wake-up that finds nothing after all.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(seconds > 0 ? seconds : 0) * 1000;
    for (;;) {
        int result = recv(socket_, buffer, length, 0);
        if (result != SOCKET_ERROR) {
            *received = result;
            return 0;
        }
        // Would-block only means that nothing is there yet; other errors end the call.
        if (WSAGetLastError() != WSAEWOULDBLOCK) return SocketError();
        const ULONGLONG now = GetTickCount64();
        bool readable = false;
        // Each wait gets only the time left. Past the deadline it is a poll with 0, so the loop
        // ends as soon as nothing is readable.
        int32_t code = Wait(false, now < deadline ? static_cast<int64_t>(deadline - now) : 0, &readable);
        if (code != 0) return code;
        if (!readable) {
            *quiet = true;
            return 0;
        }
    }
}

int32_t SOCKET_STREAM::Send(const char* data, int32_t length, int32_t* sent) {
    *sent = 0;
    // The limit holds across a wake-up that finds no room after all.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(sendLimitMs_);
    for (;;) {
        int result = send(socket_, data, length, 0);
        if (result != SOCKET_ERROR) {
            *sent = result;
            return 0;
        }
        if (!receiveFirst_ || WSAGetLastError() != WSAEWOULDBLOCK) return SocketError();
        const ULONGLONG now = GetTickCount64();
        bool writable = false;
        int32_t code = Wait(true, now < deadline ? static_cast<int64_t>(deadline - now) : 0, &writable);
        if (code != 0) return code;
        if (!writable) return WSAETIMEDOUT;
    }
}

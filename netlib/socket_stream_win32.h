// The protocol code's stream over a Winsock connection.
#pragma once

#include <winsock2.h>

#include "netlib/net_stream.h"

class SOCKET_STREAM : public NET_STREAM {
public:
    explicit SOCKET_STREAM(SOCKET socket) : socket_(socket) {}

    // For a connection the library opens and closes itself: the socket turns
    // non-blocking, a receive is tried at once and waited for only when
    // nothing is there, so a fast peer costs one call per receive instead of
    // a wait and a receive. A send waits for room at most sendSeconds for
    // each part it hands over and then fails with WSAETIMEDOUT, so a peer
    // that stops reading cannot hold the call. A caller's socket is never
    // switched: it stays as the caller made it, and its sends block as the
    // caller chose. When the socket refuses, the stream keeps waiting first.
    void ReceiveFirst(int32_t sendSeconds);

    int32_t WaitReadable(int32_t seconds, bool* readable) override;
    int32_t PendingCount(int32_t* count) override;
    int32_t Receive(char* buffer, int32_t length, int32_t* received) override;
    int32_t Send(const char* data, int32_t length, int32_t* sent) override;
    int32_t ReceiveWithin(char* buffer, int32_t length, int32_t seconds, int32_t* received,
                          bool* quiet) override;

private:
    // At most milliseconds; a negative count does not wait.
    int32_t Wait(bool forWriting, int64_t milliseconds, bool* ready);

    SOCKET socket_;
    bool receiveFirst_ = false;
    int64_t sendLimitMs_ = 0;
};

// The protocol code's stream over a caller's Winsock connection.
#pragma once

#include <winsock2.h>

#include "netlib/net_stream.h"

class SOCKET_STREAM : public NET_STREAM {
public:
    explicit SOCKET_STREAM(SOCKET socket) : socket_(socket) {}
    int32_t WaitReadable(int32_t seconds, bool* readable) override;
    int32_t PendingCount(int32_t* count) override;
    int32_t Receive(char* buffer, int32_t length, int32_t* received) override;
    int32_t Send(const char* data, int32_t length, int32_t* sent) override;

private:
    SOCKET socket_;
};

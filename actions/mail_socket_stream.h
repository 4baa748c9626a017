// A mail socket as the network library's NET_STREAM, so that the mail
// dialogues read through the one buffered reader. Its waits end early on a
// stop request of the thread, as every wait of the mail sockets does.
#pragma once

#include "actions/mail_socket.h"
#include "netlib/net_stream.h"

class MAIL_SOCKET_STREAM : public NET_STREAM {
public:
    explicit MAIL_SOCKET_STREAM(MAIL_SOCKET socket) : socket_(socket) {}

    int32_t WaitReadable(int32_t seconds, bool* readable) override;
    int32_t PendingCount(int32_t* count) override;
    int32_t Receive(char* buffer, int32_t length, int32_t* received) override;
    int32_t Send(const char* data, int32_t length, int32_t* sent) override;

private:
    MAIL_SOCKET socket_;
};

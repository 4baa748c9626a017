// The connection of one mail dialogue: its socket and the reading of the
// peer's lines. It closes itself when its owner goes, the way its dialogue
// ended deciding how long the peer may take to end its side.
#pragma once

#include <cstdint>

#include "actions/mail_socket.h"

class MAIL_CONNECTION {
public:
    MAIL_CONNECTION() = default;
    ~MAIL_CONNECTION() { CloseAfterFailure(); }
    MAIL_CONNECTION(const MAIL_CONNECTION&) = delete;
    MAIL_CONNECTION& operator=(const MAIL_CONNECTION&) = delete;

    // TcpConnect; false (reported there) when no connection came about.
    bool Open(const char* host, int32_t port);
    bool IsOpen() const { return socket_ != kNoMailSocket; }
    MAIL_SOCKET socket() const { return socket_; }

    // One line as TcpReadLine reads it (MailLineRead, MailLineFull or
    // MailLineFailed, a time-out reported as ConnectionTimeout).
    int ReadLine(char* buffer, int capacity, int32_t timeoutSeconds);

    // After a dialogue that ended as planned (TcpCloseGracefully).
    void Close();
    // After a failed one (TcpCloseAfterFailure); nothing when closed.
    void CloseAfterFailure();

private:
    MAIL_SOCKET socket_ = kNoMailSocket;
};

#include "actions/mail_connection.h"

bool MAIL_CONNECTION::Open(const char* host, int32_t port) {
    CloseAfterFailure();
    socket_ = TcpConnect(host, port);
    return socket_ != kNoMailSocket;
}

int MAIL_CONNECTION::ReadLine(char* buffer, int capacity, int32_t timeoutSeconds) {
    return TcpReadLine(socket_, buffer, capacity, timeoutSeconds);
}

void MAIL_CONNECTION::Close() {
    if (socket_ == kNoMailSocket) return;
    TcpCloseGracefully(socket_);
    socket_ = kNoMailSocket;
}

void MAIL_CONNECTION::CloseAfterFailure() {
    if (socket_ == kNoMailSocket) return;
    TcpCloseAfterFailure(socket_);
    socket_ = kNoMailSocket;
}

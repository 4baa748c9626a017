// The connection of one mail dialogue: its socket and the one buffered
// reader of the peer's lines, which takes what arrived in blocks rather than
// a byte per receive. It closes itself when its owner goes, the way its
// dialogue ended deciding how long the peer may take to end its side.
#pragma once

#include <cstdint>
#include <memory>

#include "actions/mail_socket.h"
#include "actions/mail_socket_stream.h"
#include "netlib/buffered_reader.h"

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

    // One line as TcpReadLine answers it (MailLineRead, MailLineFull or
    // MailLineFailed, a time-out reported as ConnectionTimeout), the bytes
    // behind it kept for the next read. *length (optional) counts the
    // line's bytes, NULs included.
    int ReadLine(char* buffer, int capacity, int32_t timeoutSeconds, int32_t* length = nullptr);

    // Whether the peer sent bytes that no read has asked for yet, either
    // buffered here or held by the system; a lock-step dialogue has none
    // between a reply's end and the next command.
    bool HasBytesWaiting() const;

    // After a dialogue that ended as planned (TcpCloseGracefully).
    void Close();
    // After a failed one (TcpCloseAfterFailure); nothing when closed.
    void CloseAfterFailure();
    // Gives the socket to the caller, who closes it; the lines not read yet
    // are dropped.
    MAIL_SOCKET Release();

private:
    void Forget();

    MAIL_SOCKET socket_ = kNoMailSocket;
    std::unique_ptr<MAIL_SOCKET_STREAM> stream_;
    std::unique_ptr<BUFFERED_READER> reader_;
};

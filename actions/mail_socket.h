// Blocking TCP for the mail dialogues (SMTP and POP3, each on its action's
// worker). The functions keep no state; failures are reported as
// service messages and the caller adds its own run reports. The caller
// starts Windows Sockets before the first call and ends it after the last.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

// A socket handle; kNoMailSocket stands for no connection.
using MAIL_SOCKET = uintptr_t;
constexpr MAIL_SOCKET kNoMailSocket = static_cast<MAIL_SOCKET>(-1);

// Answers of TcpReadLine.
enum { MailLineRead = 1, MailLineFull = 0, MailLineFailed = -1 };

// The connected socket, or kNoMailSocket (no socket stays open then).
MAIL_SOCKET TcpConnect(const char* host, int32_t port);
// 1 when the peer ended its side and the close succeeded, else 0; the socket
// is closed either way.
int TcpCloseGracefully(MAIL_SOCKET socket);
// The same once the dialogue has failed (a stall, a refusal, a cut reply):
// the peer gets at most 2 s in all to end its side, and at most 256 KB of
// what it sends meanwhile is read, so that a stalled or streaming peer holds
// the run no longer than its time-out and those 2 s.
int TcpCloseAfterFailure(MAIL_SOCKET socket);
// For the service thread, which must never wait for a peer: traces and
// sends the command in one send that does not wait (what the socket cannot
// take at once is not sent), then closes the socket at once and leaves its
// end to the system.
void TcpSendAndLetGo(MAIL_SOCKET socket, const char* command);
// Closes at once, sending nothing more.
void TcpLetGo(MAIL_SOCKET socket);
// 1 with the dotted IPv4 address of the local end; 0 with "".
int TcpLocalAddress(MAIL_SOCKET socket, char* target, int capacity);
// 0 when all of the text went out, 1 when a send failed (reported as
// SendFailed): each piece must find room within the thread's send limit
// (MAIL_SEND_LIMIT_SCOPE), and a stop request ends the send (no report).
int TcpSendAll(MAIL_SOCKET socket, const char* text);
// Formats a command (cut to 1023 characters), traces it behind "C: " - the
// password and plain authentication commands without their argument - and
// sends it as TcpSendAll does.
int TcpSendFormatted(MAIL_SOCKET socket, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
// Reads one line up to and including its LF, never a byte beyond it. Each
// pause of the peer may last timeoutSeconds. MailLineFull when capacity - 1
// bytes came without a LF; MailLineFailed on a time-out (reported) or a
// closed connection (not reported), with what came so far in the buffer.
int TcpReadLine(MAIL_SOCKET socket, char* buffer, int capacity, int32_t timeoutSeconds);
// Answers of MailWaitReadable.
enum { MailWaitReady = 1, MailWaitTimedOut = 0, MailWaitFailed = -1 };
// Waits until the socket is readable, at most milliseconds; a stop request
// of the thread (MAIL_STOP_SCOPE) ends the wait as a failure.
int MailWaitReadable(MAIL_SOCKET socket, int64_t milliseconds);
// Sends a file in blocks, Base64 in lines of 80 or as text under the line
// rules of mail data; 0, -1 when it cannot be opened or read, 1 when a send
// failed (reported once; the rest of the file is not read).
int TcpSendFile(MAIL_SOCKET socket, const char* path, int base64);
// One send of at most length bytes that waits for room, at most the
// thread's send limit: 0 with *sent, WSAETIMEDOUT when no room came,
// WSAEINTR on a stop request, or the socket's error code. It turns the
// socket non-blocking, which the mail sockets' waits are made for.
int32_t MailSendSome(MAIL_SOCKET socket, const char* bytes, int32_t length, int32_t* sent);

// The debug trace of the dialogues: "C: " and "S: " lines.
void MailTrace(const char* prefix, const char* text);
// Tests see the trace instead of the debug output; null restores it.
void SetMailTraceForTesting(void (*trace)(const char* text));

// While a scope lives, every wait of the calling thread also ends (as a
// failure, without a report) once stop(argument) holds: a worker that is
// asked to stop must not sit out the peer's time-out.
class MAIL_STOP_SCOPE {
public:
    MAIL_STOP_SCOPE(bool (*stop)(void* argument), void* argument);
    ~MAIL_STOP_SCOPE();
    MAIL_STOP_SCOPE(const MAIL_STOP_SCOPE&) = delete;
    MAIL_STOP_SCOPE& operator=(const MAIL_STOP_SCOPE&) = delete;

private:
    bool (*previousStop_)(void*);
    void* previousArgument_;
};

// While a scope lives, each send of the calling thread waits at most this
// many seconds for room for its next piece (the dialogue's time-out);
// outside any scope 10 s.
class MAIL_SEND_LIMIT_SCOPE {
public:
    explicit MAIL_SEND_LIMIT_SCOPE(int32_t seconds);
    ~MAIL_SEND_LIMIT_SCOPE();
    MAIL_SEND_LIMIT_SCOPE(const MAIL_SEND_LIMIT_SCOPE&) = delete;
    MAIL_SEND_LIMIT_SCOPE& operator=(const MAIL_SEND_LIMIT_SCOPE&) = delete;

private:
    int32_t previousSeconds_;
};

// While a batch lives, what the calling thread sends on its socket
// (TcpSendAll, TcpSendFormatted, TcpSendFile) collects in a buffer and goes
// out in pieces of up to 64 KB, the rest when the batch ends or flushes: a
// mail's many header and body lines then reach the server in a few
// segments instead of one each. A failed send shows at the flush (reported
// as SendFailed) and ends the batch: every later send of it fails at once
// without another report, so a broken connection is one failure. Without
// memory for its buffer a batch sends at once.
class MAIL_SEND_BATCH {
public:
    static constexpr size_t kBatchCapacity = 65534;

    explicit MAIL_SEND_BATCH(MAIL_SOCKET socket);
    ~MAIL_SEND_BATCH();
    MAIL_SEND_BATCH(const MAIL_SEND_BATCH&) = delete;
    MAIL_SEND_BATCH& operator=(const MAIL_SEND_BATCH&) = delete;

    // Sends what waits; 0, or 1 when this or an earlier send failed.
    int Flush();
    bool failed() const { return failed_; }

private:
    friend int SendBatched(MAIL_SOCKET socket, const char* bytes, size_t length);
    int Add(const char* bytes, size_t length);
    int SendDirect(const char* bytes, size_t length);

    MAIL_SOCKET socket_;
    std::unique_ptr<char[]> buffer_;
    size_t used_ = 0;
    bool failed_ = false;
    MAIL_SEND_BATCH* previous_;
};

// How long the drain of TcpCloseGracefully waits for each piece from a peer
// that does not end its side; tests shorten it. A negative value restores it.
void SetMailDrainWaitForTesting(int32_t milliseconds);

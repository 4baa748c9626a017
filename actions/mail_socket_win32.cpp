#include "actions/mail_socket.h"

#include <winsock2.h>
#include <windows.h>

#include <atomic>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "actions/mail_data_lines.h"
#include "engine/report.h"
#include "foundation/base64.h"
#include "foundation/strings.h"

namespace {

constexpr int kSendBufferSize = 65535;
constexpr int kSendPiece = 65534;
constexpr int kCommandCapacity = 1024;
constexpr int kDrainPiece = 1000;
// A multiple of 3, so a full block encodes without padding in the middle of the file: 24000 bytes
// give 32000 characters, which are 400 whole lines of 80. With 800 bytes of line ends that makes
// 32800, which fits kBase64TextCapacity with its terminator.
constexpr int kFileBlock = 24000;
constexpr int kBase64TextCapacity = 33000;
constexpr int kBase64LineLength = 80;
// Holds the longest command with its trimmings: 3 for the prefix, 1023 of text, 2 for the line end
// and the terminator make 1029.
constexpr int kTraceCapacity = 1100;
// A wait looks at the stop request this often.
constexpr DWORD kWaitSliceMs = 100;
// A peer that keeps its side open after ours is shut gets this long per
// pause before the close goes ahead without it.
constexpr int32_t kDrainWaitMs = 30000;

// Once a dialogue has failed the peer may be the reason: it gets this long
// in all to end its side, and what it sends meanwhile is read only up to
// this many bytes, so that a peer that streams without end cannot hold the
// run.
constexpr int64_t kFailedDrainMs = 2000;
constexpr int64_t kFailedDrainBytes = 256 * 1024;
// How long a send waits for room for its next piece outside a
// MAIL_SEND_LIMIT_SCOPE: the mail actions' default time-out.
constexpr int32_t kDefaultSendSeconds = 10;

std::atomic<int32_t> g_drainWaitMs{kDrainWaitMs};
std::atomic<void (*)(const char*)> g_trace{nullptr};

thread_local bool (*t_stop)(void*) = nullptr;
thread_local MAIL_SEND_BATCH* t_batch = nullptr;
thread_local void* t_stopArgument = nullptr;
thread_local int32_t t_sendSeconds = kDefaultSendSeconds;

bool StopRequested() { return t_stop != nullptr && t_stop(t_stopArgument); }

enum WAIT_RESULT { WaitReady, WaitTimedOut, WaitFailed };

// Waits in slices, so that a stop request ends the wait soon.
WAIT_RESULT WaitFor(SOCKET s, bool forWriting, int64_t milliseconds) {
    if (milliseconds < 0) milliseconds = 0;
    for (;;) {
        if (StopRequested()) return WaitFailed;
        const int64_t slice = milliseconds < kWaitSliceMs ? milliseconds : kWaitSliceMs;
        fd_set set;
        FD_ZERO(&set);
        FD_SET(s, &set);
        timeval limit = {static_cast<long>(slice / 1000), static_cast<long>((slice % 1000) * 1000)};
        int ready = forWriting ? select(0, nullptr, &set, nullptr, &limit)
                               : select(0, &set, nullptr, nullptr, &limit);
        if (ready > 0) return WaitReady;
        if (ready < 0) return WaitFailed;
        milliseconds -= slice;
        if (milliseconds <= 0) return WaitTimedOut;
    }
}

WAIT_RESULT WaitReadable(SOCKET s, int64_t milliseconds) { return WaitFor(s, false, milliseconds); }

}  // namespace

int MailWaitReadable(MAIL_SOCKET socket, int64_t milliseconds) {
    switch (WaitReadable(static_cast<SOCKET>(socket), milliseconds)) {
    case WaitReady: return MailWaitReady;
    case WaitTimedOut: return MailWaitTimedOut;
    default: return MailWaitFailed;
    }
}

namespace {

void CloseOrReport(SOCKET s) {
    if (closesocket(s) != 0) ReportMessage(MessageError, "CloseSocketFailed");
}

// The commands whose argument is a secret, traced without it.
const char* const kSecretCommands[] = {"PASS ", "AUTH PLAIN "};

void TraceCommand(const char* command) {
    for (const char* secret : kSecretCommands) {
        const size_t length = strlen(secret);
        if (strncmp(command, secret, length) == 0) {
            char word[16];
            // Leaves out the blank that ends the table entry: "PASS " has 5 characters, of which 4
            // are traced.
            LeftPart(command, static_cast<int>(length) - 1, word, sizeof word);
            MailTrace("C: ", word);
            return;
        }
    }
    MailTrace("C: ", command);
}

struct FILE_CLOSER {
    void operator()(FILE* f) const { fclose(f); }
};
struct FREE_BLOCK {
    void operator()(char* p) const { free(p); }
};

}  // namespace

// An inner scope replaces the outer request while it lives; the two are not combined. The
// initializers save the outer pair before the body overwrites it.
MAIL_STOP_SCOPE::MAIL_STOP_SCOPE(bool (*stop)(void*), void* argument)
    : previousStop_(t_stop), previousArgument_(t_stopArgument) {
    t_stop = stop;
    t_stopArgument = argument;
}

MAIL_STOP_SCOPE::~MAIL_STOP_SCOPE() {
    t_stop = previousStop_;
    t_stopArgument = previousArgument_;
}

MAIL_SEND_LIMIT_SCOPE::MAIL_SEND_LIMIT_SCOPE(int32_t seconds) : previousSeconds_(t_sendSeconds) {
    t_sendSeconds = seconds > 0 ? seconds : 0;
}

MAIL_SEND_LIMIT_SCOPE::~MAIL_SEND_LIMIT_SCOPE() { t_sendSeconds = previousSeconds_; }

void SetMailDrainWaitForTesting(int32_t milliseconds) {
    g_drainWaitMs.store(milliseconds < 0 ? kDrainWaitMs : milliseconds);
}

void SetMailTraceForTesting(void (*trace)(const char*)) { g_trace.store(trace); }

void MailTrace(const char* prefix, const char* text) {
    char line[kTraceCapacity];
    CopyBounded(line, prefix, sizeof line);
    AppendBounded(line, text, sizeof line);
    // Trimmed and then ended again, so that text with or without its own line end gives one trace
    // line.
    TrimRightSet(line, "\r\n");
    AppendBounded(line, "\r\n", sizeof line);
    void (*trace)(const char*) = g_trace.load();
    if (trace != nullptr) {
        trace(line);
        return;
    }
    OutputDebugStringA(line);
}

namespace {

enum CONNECT_RESULT { ConnectDone, ConnectFailed, ConnectStopped };

// A host that never answers would hold a plain connect for as long as the
// system keeps trying, and no stop could end it: the connect goes out
// without waiting, and its end is awaited in slices for at most the
// thread's limit. A refusal shows as an exception on Windows and as
// writability elsewhere, so both are watched and the socket's error decides.
CONNECT_RESULT ConnectWithinLimit(SOCKET s, const sockaddr_in& peer) {
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return ConnectFailed;
    if (connect(s, reinterpret_cast<const sockaddr*>(&peer), sizeof peer) == 0) return ConnectDone;
    if (WSAGetLastError() != WSAEWOULDBLOCK) return ConnectFailed;
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(t_sendSeconds) * 1000;
    for (;;) {
        if (StopRequested()) return ConnectStopped;
        const ULONGLONG now = GetTickCount64();
        if (now >= deadline) return ConnectFailed;
        const ULONGLONG left = deadline - now;
        const DWORD slice = left < kWaitSliceMs ? static_cast<DWORD>(left) : kWaitSliceMs;
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(s, &writable);
        FD_SET(s, &failed);
        timeval limit = {0, static_cast<long>(slice) * 1000};
        const int ready = select(0, nullptr, &writable, &failed, &limit);
        if (ready < 0) return ConnectFailed;
        if (ready == 0) continue;
        int error = 0;
        int length = sizeof error;
        if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0)
            return ConnectFailed;
        return error == 0 && FD_ISSET(s, &writable) ? ConnectDone : ConnectFailed;
    }
}

}  // namespace

MAIL_SOCKET TcpConnect(const char* host, int32_t port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) {
        ReportMessage(MessageError, "CannotCreateSocket");
        return kNoMailSocket;
    }
    int size = kSendBufferSize;
    setsockopt(s, SOL_SOCKET, SO_SNDBUF, reinterpret_cast<const char*>(&size), sizeof size);
    // A mail goes out as many small sends (a header line each) before the
    // server answers; with Nagle's rule each one after the first would wait
    // for the server's delayed acknowledgement.
    BOOL noDelay = TRUE;
    setsockopt(s, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay), sizeof noDelay);

    sockaddr_in peer = {};
    peer.sin_family = AF_INET;
    peer.sin_port = htons(static_cast<u_short>(port));
    peer.sin_addr.s_addr = inet_addr(host != nullptr ? host : "");
    if (peer.sin_addr.s_addr == INADDR_NONE) {
        hostent* entry = gethostbyname(host != nullptr ? host : "");
        if (entry == nullptr || entry->h_addr_list == nullptr || entry->h_addr_list[0] == nullptr ||
            entry->h_length != static_cast<int>(sizeof peer.sin_addr)) {
            ReportMessage(MessageError, "CantGetHostName", host);
            closesocket(s);
            return kNoMailSocket;
        }
        memcpy(&peer.sin_addr, entry->h_addr_list[0], sizeof peer.sin_addr);
    }

    sockaddr_in local = {};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_ANY);
    if (bind(s, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ReportMessage(MessageError, "BindFailed");
        closesocket(s);
        return kNoMailSocket;
    }
    const CONNECT_RESULT connected = ConnectWithinLimit(s, peer);
    if (connected != ConnectDone) {
        // A stop is no failure of the peer's: it goes unreported.
        if (connected == ConnectFailed) ReportMessage(MessageError, "ConnectFailed");
        closesocket(s);
        return kNoMailSocket;
    }
    return static_cast<MAIL_SOCKET>(s);
}

// Shuts our side and discards what the peer still sends until it ends its
// side (1), an error, a wait runs out or more than maxBytes came (0). Each
// wait lasts at most pieceMs and all of them together at most totalMs.
static int DrainAndClose(SOCKET s, int64_t pieceMs, int64_t totalMs, int64_t maxBytes) {
    if (shutdown(s, SD_SEND) != 0) {
        closesocket(s);
        return 0;
    }
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(totalMs);
    char discard[kDrainPiece];
    int64_t drained = 0;
    for (;;) {
        const ULONGLONG now = GetTickCount64();
        const int64_t left = now < deadline ? static_cast<int64_t>(deadline - now) : 0;
        // A peer that always has more ready would otherwise never see the
        // deadline: a ready wait does not look at the clock.
        if (left <= 0 || drained > maxBytes ||
            WaitReadable(s, left < pieceMs ? left : pieceMs) != WaitReady) {
            CloseOrReport(s);
            return 0;
        }
        int got = recv(s, discard, sizeof discard, 0);
        if (got == 0) break;
        // A socket that sent without blocking may find nothing after all.
        if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK) continue;
        if (got < 0) {
            CloseOrReport(s);
            return 0;
        }
        drained += got;
    }
    if (closesocket(s) != 0) {
        ReportMessage(MessageError, "CloseSocketFailed");
        return 0;
    }
    return 1;
}

int TcpCloseGracefully(MAIL_SOCKET socket) {
    const int64_t piece = g_drainWaitMs.load();
    return DrainAndClose(static_cast<SOCKET>(socket), piece, INT64_MAX / 2, INT64_MAX / 2);
}

int TcpCloseAfterFailure(MAIL_SOCKET socket) {
    const int64_t piece = g_drainWaitMs.load();
    return DrainAndClose(static_cast<SOCKET>(socket), piece, kFailedDrainMs, kFailedDrainBytes);
}

void TcpSendAndLetGo(MAIL_SOCKET socket, const char* command) {
    SOCKET s = static_cast<SOCKET>(socket);
    u_long nonBlocking = 1;
    // Without the switch to non-blocking the send could wait, so in that case nothing is sent. The
    // send also goes past any batch, straight to the socket.
    if (ioctlsocket(s, FIONBIO, &nonBlocking) == 0) {
        TraceCommand(command);
        send(s, command, static_cast<int>(strlen(command)), 0);
    }
    closesocket(s);
}

void TcpLetGo(MAIL_SOCKET socket) { closesocket(static_cast<SOCKET>(socket)); }

int TcpLocalAddress(MAIL_SOCKET socket, char* target, int capacity) {
    CopyBounded(target, "", capacity);
    sockaddr_in local = {};
    int size = sizeof local;
    if (getsockname(static_cast<SOCKET>(socket), reinterpret_cast<sockaddr*>(&local), &size) != 0) {
        ReportMessage(MessageError, "GetsockaddrFailed");
        return 0;
    }
    CopyBounded(target, inet_ntoa(local.sin_addr), capacity);
    return 1;
}

int32_t MailSendSome(MAIL_SOCKET socket, const char* bytes, int32_t length, int32_t* sent) {
    *sent = 0;
    const SOCKET s = static_cast<SOCKET>(socket);
    // The socket is the action's own: without blocking, its sends wait
    // where the stop and the time-out are seen, as its receives do.
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return WSAGetLastError();
    // The limit holds across a wake-up that finds no room after all.
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(t_sendSeconds) * 1000;
    for (;;) {
        const int put = send(s, bytes, length, 0);
        if (put >= 0) {
            *sent = put;
            return 0;
        }
        const int32_t code = WSAGetLastError();
        if (code != WSAEWOULDBLOCK) return code;
        const ULONGLONG now = GetTickCount64();
        switch (WaitFor(s, true, now < deadline ? static_cast<int64_t>(deadline - now) : 0)) {
        case WaitReady: continue;
        case WaitTimedOut: return WSAETIMEDOUT;
        default: return WSAEINTR;
        }
    }
}

int SendBatched(MAIL_SOCKET socket, const char* bytes, size_t length);

// A stop request ends the send without a report: the run is going away.
static int SendNow(SOCKET s, const char* bytes, size_t length) {
    while (length > 0) {
        const int piece = length < static_cast<size_t>(kSendPiece) ? static_cast<int>(length) : kSendPiece;
        int32_t sent = 0;
        if (MailSendSome(static_cast<MAIL_SOCKET>(s), bytes, piece, &sent) != 0 || sent <= 0) {
            if (!StopRequested()) ReportMessage(MessageError, "SendFailed");
            return 1;
        }
        bytes += sent;
        length -= static_cast<size_t>(sent);
    }
    return 0;
}

// The allocation may fail without an exception; SendBatched then finds no buffer and sends
// directly.
MAIL_SEND_BATCH::MAIL_SEND_BATCH(MAIL_SOCKET socket)
    : socket_(socket), buffer_(new (std::nothrow) char[kBatchCapacity]), previous_(t_batch) {
    t_batch = this;
}

// The result of this flush reaches nobody except as a report, so a caller that must know it calls
// Flush itself. The socket has to be open still.
MAIL_SEND_BATCH::~MAIL_SEND_BATCH() {
    Flush();
    t_batch = previous_;
}

int MAIL_SEND_BATCH::Flush() {
    const size_t used = used_;
    used_ = 0;
    return used > 0 ? SendDirect(buffer_.get(), used) : (failed_ ? 1 : 0);
}

int MAIL_SEND_BATCH::SendDirect(const char* bytes, size_t length) {
    if (!failed_) failed_ = SendNow(static_cast<SOCKET>(socket_), bytes, length) != 0;
    return failed_ ? 1 : 0;
}

int MAIL_SEND_BATCH::Add(const char* bytes, size_t length) {
    if (failed_) return 1;
    if (!buffer_) return SendDirect(bytes, length);
    if (used_ + length > kBatchCapacity && Flush() != 0) return 1;
    if (length >= kBatchCapacity) return SendDirect(bytes, length);
    memcpy(buffer_.get() + used_, bytes, length);
    used_ += length;
    return 0;
}

// Inside a batch of the socket the bytes wait in its buffer; a piece too
// large for it goes out at once, after what waits.
int SendBatched(MAIL_SOCKET socket, const char* bytes, size_t length) {
    MAIL_SEND_BATCH* batch = t_batch;
    if (batch == nullptr || batch->socket_ != socket) return SendNow(static_cast<SOCKET>(socket), bytes, length);
    return batch->Add(bytes, length);
}

static int SendBytes(SOCKET s, const char* bytes, size_t length) {
    return SendBatched(static_cast<MAIL_SOCKET>(s), bytes, length);
}

int TcpSendAll(MAIL_SOCKET socket, const char* text) {
    if (text == nullptr) return 0;
    return SendBytes(static_cast<SOCKET>(socket), text, strlen(text));
}

int TcpSendFormatted(MAIL_SOCKET socket, const char* format, ...) {
    char command[kCommandCapacity];
    va_list args;
    va_start(args, format);
    int n = vsnprintf(command, sizeof command, format, args);
    va_end(args);
    // After a formatting error the buffer's content is not relied on; an empty command is traced
    // and no bytes are sent.
    if (n < 0) command[0] = '\0';
    TraceCommand(command);
    int result = TcpSendAll(socket, command);
    // The command may hold a password. A plain memset just before the return could be optimized
    // away, this call is not.
    SecureZeroMemory(command, sizeof command);
    return result;
}

// Takes bytes off the socket one by one, so that whatever follows the LF stays there for the next
// call. The buffer is cleared first and at most capacity - 1 bytes are stored, which keeps it
// terminated on every return past the capacity check.
int TcpReadLine(MAIL_SOCKET socket, char* buffer, int capacity, int32_t timeoutSeconds) {
    if (capacity <= 0) return MailLineFull;
    memset(buffer, 0, static_cast<size_t>(capacity));
    SOCKET s = static_cast<SOCKET>(socket);
    int stored = 0;
    while (stored < capacity - 1) {
        WAIT_RESULT wait = WaitReadable(s, static_cast<int64_t>(timeoutSeconds) * 1000);
        if (wait == WaitTimedOut) {
            ReportMessage(MessageError, "ConnectionTimeout");
            return MailLineFailed;
        }
        if (wait != WaitReady) return MailLineFailed;
        u_long waiting = 0;
        // Readable with nothing waiting is how a closed connection shows.
        if (ioctlsocket(s, FIONREAD, &waiting) != 0 || waiting == 0) return MailLineFailed;
        // Bounded by the count that has already arrived, so that recv does not block outside the
        // timed wait.
        for (; waiting > 0 && stored < capacity - 1; --waiting) {
            char c;
            if (recv(s, &c, 1, 0) != 1) return MailLineFailed;
            buffer[stored++] = c;
            if (c == '\n') return MailLineRead;
        }
    }
    return MailLineFull;
}

int TcpSendFile(MAIL_SOCKET socket, const char* path, int base64) {
    std::unique_ptr<FILE, FILE_CLOSER> file(fopen(path != nullptr ? path : "", "rbN"));
    if (!file) return -1;
    const int textCapacity =
        base64 != 0 ? kBase64TextCapacity : MAIL_DATA_LINES::OutputBound(kFileBlock) + 1;
    std::unique_ptr<char, FREE_BLOCK> block(static_cast<char*>(malloc(kFileBlock)));
    std::unique_ptr<char, FREE_BLOCK> text(static_cast<char*>(malloc(static_cast<size_t>(textCapacity))));
    if (!block || !text) return -1;
    SOCKET s = static_cast<SOCKET>(socket);
    MAIL_DATA_LINES lines;
    for (;;) {
        memset(block.get(), 0, kFileBlock);
        size_t got = fread(block.get(), 1, kFileBlock, file.get());
        if (got == 0) return ferror(file.get()) ? -1 : 0;
        int sendFailed;
        if (base64 != 0) {
            Base64Encode(block.get(), static_cast<int>(got), text.get(), textCapacity, kBase64LineLength, 0);
            sendFailed = SendBytes(s, text.get(), strlen(text.get()));
        } else {
            const int length = static_cast<int>(strnlen(block.get(), got));
            sendFailed = SendBytes(s, text.get(), static_cast<size_t>(lines.Convert(block.get(), length, text.get())));
        }
        // The connection is gone: reading on would only fail again, once
        // per block.
        if (sendFailed != 0) return 1;
    }
}

// A scripted server on 127.0.0.1 inside a test program: it accepts the
// connections of one test in turn and plays, on each, a list of steps. What
// each connection received is kept for the test to check. Every wait is
// bounded, sends included, so a test that goes wrong ends instead of
// hanging.
#pragma once

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A socket bound to 127.0.0.1 at *port, or at a port the system picks when
// *port is 0; afterwards *port tells the port, 0 when it could not be had.
inline SOCKET BindLoopback(int* port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(*port));
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        *port = 0;
        return s;
    }
    int size = sizeof address;
    getsockname(s, reinterpret_cast<sockaddr*>(&address), &size);
    *port = ntohs(address.sin_port);
    return s;
}

// Waits at most milliseconds until the socket can be read (or, forWriting,
// written); false when it cannot.
inline bool LoopbackReady(SOCKET s, bool forWriting, int milliseconds) {
    fd_set set;
    FD_ZERO(&set);
    FD_SET(s, &set);
    timeval limit = {milliseconds / 1000, (milliseconds % 1000) * 1000};
    return (forWriting ? select(0, nullptr, &set, nullptr, &limit) : select(0, &set, nullptr, nullptr, &limit)) > 0;
}

// Sends all of the bytes in pieces, each piece waiting for room at most
// milliseconds; false when one found none or the send failed. The socket
// turns non-blocking: a blocking send to a Wine socket that closes with data
// unread is never woken, so a test peer never makes one.
inline bool LoopbackSendAll(SOCKET s, const std::string& bytes, int milliseconds) {
    u_long nonBlocking = 1;
    if (ioctlsocket(s, FIONBIO, &nonBlocking) != 0) return false;
    constexpr size_t kPiece = 65536;
    size_t done = 0;
    while (done < bytes.size()) {
        const int piece = static_cast<int>(std::min(kPiece, bytes.size() - done));
        const int put = send(s, bytes.data() + done, piece, 0);
        if (put > 0) {
            done += static_cast<size_t>(put);
            continue;
        }
        if (put == 0 || WSAGetLastError() != WSAEWOULDBLOCK) return false;
        if (!LoopbackReady(s, true, milliseconds)) return false;
    }
    return true;
}

// A loopback port that nobody listens on.
inline int UnusedLoopbackPort() {
    int port = 0;
    closesocket(BindLoopback(&port));
    return port;
}

class LOOPBACK_PEER {
public:
    enum class Kind { kReadRequest, kReadUntil, kSend, kPause, kClose };
    struct STEP {
        Kind kind;
        std::string bytes;
        int milliseconds;
    };
    using SCRIPT = std::vector<STEP>;

    static STEP ReadRequest() { return {Kind::kReadRequest, "", 0}; }
    // Reads up to and including the end text (a line-based dialogue's
    // command, a mail's final dot).
    static STEP ReadUntil(const std::string& end) { return {Kind::kReadUntil, end, 0}; }
    static STEP ReadLine() { return ReadUntil("\n"); }
    static STEP Send(const std::string& bytes) { return {Kind::kSend, bytes, 0}; }
    static STEP Pause(int milliseconds) { return {Kind::kPause, "", milliseconds}; }
    static STEP Close() { return {Kind::kClose, "", 0}; }

    // One script per connection, in the order the connections arrive; on
    // the given port, or on one the system picks. A port that cannot be
    // had shows as port() 0.
    explicit LOOPBACK_PEER(std::vector<SCRIPT> scripts, int port = 0) : scripts_(std::move(scripts)) {
        port_ = port;
        listener_ = BindLoopback(&port_);
        if (port_ == 0) {
            scripts_.clear();
            thread_ = std::thread([] {});
            return;
        }
        listen(listener_, 8);
        received_.resize(scripts_.size());
        thread_ = std::thread([this] { Serve(); });
    }
    ~LOOPBACK_PEER() {
        thread_.join();
        closesocket(listener_);
    }

    int port() const { return port_; }
    int accepted() const { return accepted_.load(); }
    std::string received(size_t connection) {
        std::lock_guard<std::mutex> lock(mutex_);
        return connection < received_.size() ? received_[connection] : "";
    }

private:
    void Serve() {
        for (size_t i = 0; i < scripts_.size(); ++i) {
            if (!Readable(listener_, 5000)) return;
            SOCKET s = accept(listener_, nullptr, nullptr);
            if (s == INVALID_SOCKET) return;
            ++accepted_;
            Play(s, i);
            closesocket(s);
        }
    }

    static bool Readable(SOCKET s, int milliseconds) { return LoopbackReady(s, false, milliseconds); }

    // Receives one block behind what the connection holds; false once the
    // peer is quiet for 5 s or has closed. Blocks, not bytes: a peer that
    // read byte by byte fell behind a large upload under load.
    static bool ReceiveMore(SOCKET s, std::string* pending) {
        if (!Readable(s, 5000)) return false;
        char block[16384];
        const int got = recv(s, block, static_cast<int>(sizeof block), 0);
        // After a readable wait a non-blocking socket may still find
        // nothing; the next wait decides.
        if (got < 0 && WSAGetLastError() == WSAEWOULDBLOCK) return true;
        if (got <= 0) return false;
        pending->append(block, static_cast<size_t>(got));
        return true;
    }

    // Keeps the first n bytes of what arrived as this step's; the rest
    // stays for the next step of the connection.
    void Keep(size_t connection, std::string* pending, size_t n) {
        std::lock_guard<std::mutex> lock(mutex_);
        received_[connection] += pending->substr(0, n);
        pending->erase(0, n);
    }

    // Reads one request: the header up to its empty line and as many body
    // bytes as its Content-Length names.
    void ReadOneRequest(SOCKET s, size_t connection, std::string* pending) {
        size_t need = std::string::npos;
        for (;;) {
            if (need == std::string::npos) {
                size_t end = pending->find("\r\n\r\n");
                if (end != std::string::npos) need = end + 4 + ContentLength(pending->substr(0, end));
            }
            if (need != std::string::npos && pending->size() >= need) break;
            if (!ReceiveMore(s, pending)) break;
        }
        Keep(connection, pending, std::min(need, pending->size()));
    }

    void ReadUntilEnd(SOCKET s, size_t connection, const std::string& end, std::string* pending) {
        size_t at;
        while ((at = pending->find(end)) == std::string::npos) {
            if (!ReceiveMore(s, pending)) break;
        }
        Keep(connection, pending, at == std::string::npos ? pending->size() : at + end.size());
    }

    static size_t ContentLength(const std::string& header) {
        size_t at = header.find("Content-Length: ");
        return at == std::string::npos ? 0 : std::stoul(header.substr(at + 16));
    }

    void Play(SOCKET s, size_t connection) {
        std::string pending;
        for (const STEP& step : scripts_[connection]) {
            switch (step.kind) {
                case Kind::kReadRequest: ReadOneRequest(s, connection, &pending); break;
                case Kind::kReadUntil: ReadUntilEnd(s, connection, step.bytes, &pending); break;
                case Kind::kSend:
                    // A caller that stopped reading ends the script.
                    if (!LoopbackSendAll(s, step.bytes, 5000)) return;
                    break;
                case Kind::kPause: Sleep(static_cast<DWORD>(step.milliseconds)); break;
                case Kind::kClose: return;
            }
        }
        // Without a close step the peer waits for the caller to hang up.
        while (ReceiveMore(s, &pending)) pending.clear();
    }

    std::vector<SCRIPT> scripts_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<int> accepted_{0};
    std::mutex mutex_;
    std::vector<std::string> received_;
    std::thread thread_;
};

// Starts and ends Windows Sockets around a test, as the service's workers do.
class WINSOCK_SESSION {
public:
    WINSOCK_SESSION() {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
    }
    ~WINSOCK_SESSION() { WSACleanup(); }
};

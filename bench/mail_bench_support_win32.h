// What the two mail benchmarks share besides bench_support.h: a loopback
// listener, and a plain client's way of reading a server's lines from a
// socket in blocks, as any mail client does.
// Header-only, for the benchmarks.
#pragma once

#include <winsock2.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "netlib/loopback_peer_win32.h"

namespace mailbench {

using ::Clock;
using ::Median;
using ::Seconds;
using ::SILENT_POOL;

// A listening socket on 127.0.0.1 at a port the system picks.
inline SOCKET ListenLoopback(int* port) {
    *port = 0;
    SOCKET s = BindLoopback(port);
    listen(s, 16);
    return s;
}

// A server on loopback that plays session on each connection in turn,
// until it goes.
class SERVER_THREAD {
public:
    explicit SERVER_THREAD(std::function<void(SOCKET)> session) : session_(std::move(session)) {
        listener_ = ListenLoopback(&port_);
        thread_ = std::thread([this] { Serve(); });
    }
    ~SERVER_THREAD() {
        stop_ = true;
        closesocket(listener_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    void Serve() {
        while (!stop_) {
            SOCKET s = accept(listener_, nullptr, nullptr);
            if (s == INVALID_SOCKET) return;
            session_(s);
            closesocket(s);
        }
    }

    std::function<void(SOCKET)> session_;
    SOCKET listener_;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

inline SOCKET ConnectLoopback(const char* host, int port) {
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = inet_addr(host);
    address.sin_port = htons(static_cast<u_short>(port));
    if (connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        closesocket(s);
        return INVALID_SOCKET;
    }
    return s;
}

inline bool SendText(SOCKET s, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        int sent = send(s, text.data() + done, static_cast<int>(text.size() - done), 0);
        if (sent <= 0) return false;
        done += static_cast<size_t>(sent);
    }
    return true;
}

// Lines of a socket, received in blocks of 64 KB.
class LINE_READER {
public:
    explicit LINE_READER(SOCKET s) : socket_(s) {}
    // The next line with its line feed; false when the peer closed first.
    bool Line(std::string* line) {
        for (;;) {
            size_t feed = buffer_.find('\n', start_);
            if (feed != std::string::npos) {
                line->assign(buffer_, start_, feed + 1 - start_);
                start_ = feed + 1;
                return true;
            }
            if (!Fill()) return false;
        }
    }
    // Everything up to and including the end text.
    bool Until(const std::string& end, std::string* text) {
        for (;;) {
            size_t at = buffer_.find(end, start_);
            if (at != std::string::npos) {
                text->assign(buffer_, start_, at + end.size() - start_);
                start_ = at + end.size();
                return true;
            }
            if (!Fill()) return false;
        }
    }

private:
    bool Fill() {
        buffer_.erase(0, start_);
        start_ = 0;
        char block[65536];
        int got = recv(socket_, block, sizeof block, 0);
        if (got <= 0) return false;
        buffer_.append(block, static_cast<size_t>(got));
        return true;
    }

    SOCKET socket_;
    std::string buffer_;
    size_t start_ = 0;
};

// A reply of a mail server: its lines up to the one without a hyphen after
// the code; answers the last line.
inline std::string SmtpReply(LINE_READER* reader) {
    std::string line;
    while (reader->Line(&line)) {
        if (line.size() < 4 || line[3] != '-') return line;
    }
    return "";
}

}  // namespace mailbench

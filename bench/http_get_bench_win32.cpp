// HTTP GET throughput: a 10 MB body fetched with Netvane_HttpGetRequest into
// a buffer, against a plain loop of 64 KB Winsock receives of the same
// response from the same loopback origin, in the same run. The two take
// turns going first, so a load that comes and goes on the machine falls on
// both alike. Prints the best and the median time of each over the rounds
// and their ratios. Run by hand under Wine: bench_http_get [rounds].
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "netlib/netvane.h"

namespace {

constexpr int32_t kBodySize = 10 * 1024 * 1024;
constexpr int kReceivePiece = 65536;

using Clock = std::chrono::steady_clock;

double Milliseconds(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Answers every connection with the same 10 MB response, then closes it.
class ORIGIN {
public:
    ORIGIN() {
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address = {};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        int size = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        listen(listener_, 4);
        response_ = "HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\nContent-Length: " +
                    std::to_string(kBodySize) + "\r\nConnection: close\r\n\r\n";
        response_.append(static_cast<size_t>(kBodySize), 'b');
        thread_ = std::thread([this] { Serve(); });
    }
    ~ORIGIN() {
        stopping_ = true;
        closesocket(listener_);
        thread_.join();
    }
    int port() const { return port_; }

private:
    void Serve() {
        while (!stopping_) {
            SOCKET s = accept(listener_, nullptr, nullptr);
            if (s == INVALID_SOCKET) return;
            // The request ends with its empty line; nothing else is sent.
            std::string request;
            char piece[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                int got = recv(s, piece, sizeof piece, 0);
                if (got <= 0) break;
                request.append(piece, static_cast<size_t>(got));
            }
            size_t sent = 0;
            while (sent < response_.size()) {
                int n = send(s, response_.data() + sent,
                             static_cast<int>(std::min<size_t>(response_.size() - sent, kReceivePiece)), 0);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            shutdown(s, SD_SEND);
            closesocket(s);
        }
    }

    SOCKET listener_;
    int port_ = 0;
    std::string response_;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The reference: the same request, then 64 KB receives until the close.
double PlainReceives(int port, size_t* total) {
    const Clock::time_point start = Clock::now();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address);
    const char request[] = "GET /big HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    send(s, request, sizeof request - 1, 0);
    std::vector<char> piece(kReceivePiece);
    *total = 0;
    for (;;) {
        int got = recv(s, piece.data(), kReceivePiece, 0);
        if (got <= 0) break;
        *total += static_cast<size_t>(got);
    }
    closesocket(s);
    return Milliseconds(start);
}

double LibraryGet(int port, std::vector<char>* buffer, size_t* total) {
    const Clock::time_point start = Clock::now();
    NETVANE_HTTP_HEADER header;
    int32_t code = Netvane_HttpGetRequest("127.0.0.1", port, "/big", nullptr, 10, &header, buffer->data(),
                                          static_cast<int32_t>(buffer->size()), NETVANE_BODY_TO_BUFFER);
    const double took = Milliseconds(start);
    *total = code == 0 && header.Status == 200 ? strlen(buffer->data()) : 0;
    return took;
}

// The best and the median of the times taken.
struct SPREAD {
    double best;
    double median;
};

SPREAD SpreadOf(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return {times.front(), times[times.size() / 2]};
}

}  // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::max(1, atoi(argv[1])) : 10;
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return 1;
    int status = 0;
    {
        ORIGIN origin;
        std::vector<char> buffer(static_cast<size_t>(kBodySize) + 1);
        std::vector<double> plain, library;
        for (int i = 0; i < rounds; ++i) {
            size_t plainBytes = 0, libraryBytes = 0;
            if (i % 2 == 0) plain.push_back(PlainReceives(origin.port(), &plainBytes));
            library.push_back(LibraryGet(origin.port(), &buffer, &libraryBytes));
            if (i % 2 != 0) plain.push_back(PlainReceives(origin.port(), &plainBytes));
            if (libraryBytes != static_cast<size_t>(kBodySize)) {
                std::printf("round %d: the library got %zu body bytes\n", i, libraryBytes);
                status = 1;
            }
        }
        const SPREAD p = SpreadOf(plain), l = SpreadOf(library);
        std::printf("10 MB GET over loopback, %d rounds %18s %10s\n", rounds, "best", "median");
        std::printf("%-28s %10.1f ms %10.1f ms\n", "64 KB receives (reference)", p.best, p.median);
        std::printf("%-28s %10.1f ms %10.1f ms\n", "Netvane_HttpGetRequest", l.best, l.median);
        std::printf("%-28s %10.2f    %10.2f\n", "ratio", l.best / p.best, l.median / p.median);
    }
    WSACleanup();
    return status;
}

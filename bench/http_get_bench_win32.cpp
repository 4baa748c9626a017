// HTTP GET throughput: a 10 MB body fetched with Netvane_HttpGetRequest into
// a buffer, and on a line of its own into a file, against a plain loop of
// 64 KB Winsock receives of the same response from the same loopback origin,
// in the same run. Each round the four take turns going first, so a load
// that comes and goes on the machine falls on all alike. Prints the best and
// the median time of each over the rounds and their ratios to the
// reference. Run by hand under Wine: bench_http_get [rounds].
#include <winsock2.h>
#include <windows.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_support.h"
#include "netlib/loopback_peer_win32.h"
#include "netlib/netvane.h"

namespace {

constexpr int32_t kBodySize = 10 * 1024 * 1024;
constexpr int kReceivePiece = 65536;

double Milliseconds(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Answers every connection with the same 10 MB response, then closes it.
class ORIGIN {
public:
    ORIGIN() {
        listener_ = BindLoopback(&port_);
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
// A receive buffer size of 0 leaves the system's own.
double PlainReceives(int port, int receiveBuffer, size_t* total) {
    const Clock::time_point start = Clock::now();
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (receiveBuffer > 0) {
        setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer),
                   sizeof receiveBuffer);
    }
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

// The same body into a file, which is replaced each round.
double LibraryGetToFile(int port, char* path, size_t* total) {
    const Clock::time_point start = Clock::now();
    NETVANE_HTTP_HEADER header;
    int32_t code = Netvane_HttpGetRequest("127.0.0.1", port, "/big", nullptr, 10, &header, path, 0,
                                          NETVANE_BODY_TO_FILE);
    const double took = Milliseconds(start);
    WIN32_FILE_ATTRIBUTE_DATA data;
    *total = code == 0 && header.Status == 200 && GetFileAttributesExA(path, GetFileExInfoStandard, &data)
                 ? data.nFileSizeLow
                 : 0;
    return took;
}

// The best and the median of the times taken.
struct SPREAD {
    double best;
    double median;
};

SPREAD SpreadOf(const std::vector<double>& times) {
    return {*std::min_element(times.begin(), times.end()), Median(times)};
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
        char path[MAX_PATH + 32];
        const DWORD folder = GetTempPathA(MAX_PATH, path);
        if (folder == 0 || folder > MAX_PATH) return 1;
        memcpy(path + folder, "bench_http_get.bin", sizeof "bench_http_get.bin");
        // The library's connections have the 65535-byte receive buffer that
        // every connection it opens gets; the second reference shows what
        // that size alone costs the plain loop.
        struct MEASURE {
            const char* name;
            std::function<double(size_t*)> run;
            std::vector<double> times;
        };
        const int port = origin.port();
        MEASURE measures[] = {
            {"64 KB receives (reference)", [&](size_t* n) { return PlainReceives(port, 0, n); }, {}},
            {"the same, 65535-byte buffer", [&](size_t* n) { return PlainReceives(port, 65535, n); }, {}},
            {"Netvane_HttpGetRequest", [&](size_t* n) { return LibraryGet(port, &buffer, n); }, {}},
            {"the same into a file", [&](size_t* n) { return LibraryGetToFile(port, path, n); }, {}},
        };
        const int count = static_cast<int>(sizeof measures / sizeof measures[0]);
        for (int i = 0; i < rounds; ++i) {
            for (int k = 0; k < count; ++k) {
                MEASURE& m = measures[(i + k) % count];
                size_t bytes = 0;
                m.times.push_back(m.run(&bytes));
                // The plain loop counts the header too.
                if (bytes < static_cast<size_t>(kBodySize)) {
                    std::printf("round %d, %s: only %zu bytes\n", i, m.name, bytes);
                    status = 1;
                }
            }
        }
        DeleteFileA(path);
        const SPREAD reference = SpreadOf(measures[0].times);
        std::printf("10 MB GET over loopback, %d rounds %14s %10s %12s %8s\n", rounds, "best", "median",
                    "best ratio", "median");
        for (const MEASURE& m : measures) {
            const SPREAD t = SpreadOf(m.times);
            std::printf("%-32s %7.1f ms %7.1f ms %10.2f %10.2f\n", m.name, t.best, t.median,
                        t.best / reference.best, t.median / reference.median);
        }
    }
    WSACleanup();
    return status;
}

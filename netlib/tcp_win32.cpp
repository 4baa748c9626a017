// The TCP exports: blocking client connections that the caller holds.
#include <winsock2.h>
#include <ws2tcpip.h>

#include "foundation/strings.h"
#include "netlib/file_base64_send.h"
#include "netlib/netvane.h"
#include "netlib/socket_stream_win32.h"
#include "netlib/stream_io.h"

namespace {

constexpr int kReceiveBufferSize = 65535;

int32_t SocketError() { return static_cast<int32_t>(WSAGetLastError()); }

// Owns the list that getaddrinfo allocates, so each return from Netvane_OpenConnection frees it.
// The null check covers a lookup that gave no list.
struct ADDRESS_LIST {
    addrinfo* first = nullptr;
    ~ADDRESS_LIST() {
        if (first != nullptr) freeaddrinfo(first);
    }
};

// 0 and the connected socket, or the error code of the failed step.
int32_t ConnectTo(const addrinfo* address, SOCKET* out) {
    SOCKET s = socket(address->ai_family, address->ai_socktype, address->ai_protocol);
    if (s == INVALID_SOCKET) return SocketError();
    int size = kReceiveBufferSize;
    // Set before connect, because the window offered in the TCP handshake follows the receive
    // buffer. The result is ignored: a refusal costs the size, not the connection.
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&size), sizeof size);
    if (connect(s, address->ai_addr, static_cast<int>(address->ai_addrlen)) == SOCKET_ERROR) {
        // Read before closesocket, which can replace the thread's last error.
        int32_t code = SocketError();
        closesocket(s);
        return code;
    }
    *out = s;
    return 0;
}

}  // namespace

extern "C" {

// Tries the resolved addresses in order and stops at the first that connects; the socket then
// belongs to the caller, who ends it with Netvane_CloseConnection. Winsock must be started before
// the call.
int32_t NETVANE_API Netvane_OpenConnection(const char* host, int32_t port, SOCKET* socketOut) {
    if (socketOut != nullptr) *socketOut = INVALID_SOCKET;
    if (socketOut == nullptr) return WSAEFAULT;
    char service[16];
    IntToString(port, service, sizeof service);
    // Stream entries only: without this hint the resolver also lists
    // datagram and raw entries for the same address.
    addrinfo hints = {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    ADDRESS_LIST list;
    int resolved = getaddrinfo(host != nullptr ? host : "", service, &hints, &list.first);
    if (resolved != 0) return resolved;
    // Stands only if the list is empty; otherwise each attempt overwrites it, and the caller gets
    // the error of the last address tried.
    int32_t code = WSAHOST_NOT_FOUND;
    for (const addrinfo* a = list.first; a != nullptr; a = a->ai_next) {
        code = ConnectTo(a, socketOut);
        if (code == 0) return 0;
    }
    return code;
}

// Releases the handle on both paths. When shutdown fails, its code is the one returned and the
// result of closesocket is dropped.
int32_t NETVANE_API Netvane_CloseConnection(SOCKET socket) {
    if (shutdown(socket, SD_BOTH) == SOCKET_ERROR) {
        int32_t code = SocketError();
        closesocket(socket);
        return code;
    }
    return closesocket(socket) == SOCKET_ERROR ? SocketError() : 0;
}

int32_t NETVANE_API Netvane_GetLocalAddress(SOCKET socket, char* text, int32_t capacity) {
    if (text != nullptr && capacity > 0) text[0] = '\0';
    sockaddr_in address = {};
    int size = sizeof address;
    if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &size) == SOCKET_ERROR) {
        return SocketError();
    }
    // sin_addr is in network order, so the bytes already stand as they are printed: 127, 0, 0, 1.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(&address.sin_addr);
    char dotted[16];
    FormatBounded(dotted, sizeof dotted, "%u.%u.%u.%u", b[0], b[1], b[2], b[3]);
    CopyBounded(text, dotted, capacity);
    return 0;
}

// These two sends take no time-out: the caller's socket is never switched,
// so they block as long as the caller made its socket block.
int32_t NETVANE_API Netvane_SendString(SOCKET socket, const char* text) {
    SOCKET_STREAM stream(socket);
    return SendText(&stream, text);
}

// A time-out or a close by the peer with nothing received gives 0 and an empty text, so the caller
// must look at the buffer as well as the code.
int32_t NETVANE_API Netvane_ReceiveLine(SOCKET socket, char* buffer, int32_t capacity,
                                        int32_t timeoutSeconds) {
    SOCKET_STREAM stream(socket);
    return ReceiveLine(&stream, buffer, capacity, timeoutSeconds);
}

int32_t NETVANE_API Netvane_ReceiveBytes(SOCKET socket, char* buffer, int32_t capacity,
                                         int32_t timeoutSeconds) {
    SOCKET_STREAM stream(socket);
    return ReceiveBytes(&stream, buffer, capacity, timeoutSeconds);
}

int32_t NETVANE_API Netvane_SendFileBase64Encoded(SOCKET socket, const char* path) {
    SOCKET_STREAM stream(socket);
    return SendFileBase64(&stream, path);
}

}  // extern "C"

// The request exports: one connection per request, direct or through the
// proxy named for the target, with one authorized repetition after a 407.
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>

#include "foundation/strings.h"
#include "netlib/credential_mask.h"
#include "netlib/debug_log.h"
#include "netlib/duplicate_text.h"
#include "netlib/http_body.h"
#include "netlib/http_body_file_win32.h"
#include "netlib/http_header.h"
#include "netlib/netvane.h"
#include "netlib/proxy.h"
#include "netlib/proxy_auth.h"
#include "netlib/request_text.h"
#include "netlib/socket_stream_win32.h"
#include "netlib/stream_io.h"
#include "netlib/whole_file.h"

namespace {

constexpr int kProxyHostCapacity = 250;
// Room for a whole NTLM type-3 value: it carries the proxy's target
// information and outgrows 1000 bytes with long domain and host names, and
// a cut value is only refused again. The request text bounds the whole.
constexpr int kAuthorizationCapacity = kRequestCapacity;
constexpr int32_t kStatusProxyAuthRequired = 407;

// The address to dial, filled in by FindRoute. It does not affect the Host line, which keeps
// naming the caller's host even when a proxy is dialed.
struct ROUTE {
    char host[kProxyHostCapacity];
    int32_t port;
    // Only a proxy may ask for the proxy credentials: from an origin, a 407
    // is just the response.
    bool viaProxy;
};

// Owns the request's connection and the one reader of it; closing twice is
// harmless. Its sends wait for room at most the request's time-out.
class CONNECTION {
public:
    explicit CONNECTION(int32_t timeout) : timeout_(timeout) {}
    ~CONNECTION() { Close(); }
    int32_t Open(const ROUTE& route, bool announce = true) {
        if (announce) DebugLog("Connecting to %s:%d", route.host, static_cast<int>(route.port));
        int32_t code = Netvane_OpenConnection(route.host, route.port, &socket_);
        if (code != 0) return code;
        stream_.reset(new SOCKET_STREAM(socket_));
        stream_->ReceiveFirst(timeout_);
        reader_.reset(new BUFFERED_READER(stream_.get()));
        return 0;
    }
    void Close() {
        reader_.reset();
        stream_.reset();
        if (socket_ != INVALID_SOCKET) Netvane_CloseConnection(socket_);
        socket_ = INVALID_SOCKET;
    }
    NET_STREAM* stream() const { return stream_.get(); }
    BUFFERED_READER* reader() const { return reader_.get(); }

private:
    int32_t timeout_;
    SOCKET socket_ = INVALID_SOCKET;
    std::unique_ptr<SOCKET_STREAM> stream_;
    std::unique_ptr<BUFFERED_READER> reader_;
};

// The buffers from ReadWholeFile and DuplicateText are given back with free, so the default delete
// of unique_ptr would not match them.
struct FreeDeleter {
    void operator()(char* p) const { free(p); }
};
using HEAP_DATA = std::unique_ptr<char, FreeDeleter>;

// The proxy for the target, or the origin itself when there is none.
int32_t FindRoute(const char* host, int32_t port, const char* target, ROUTE* route) {
    int32_t code = Netvane_GetProxyForUrl(target, route->host, sizeof route->host, &route->port);
    if (code != 0) return code;
    // A port without a host keeps the origin: the request goes to it at
    // that port, and the origin is no proxy.
    route->viaProxy = route->host[0] != '\0';
    if (route->host[0] == '\0') CopyBounded(route->host, host, sizeof route->host);
    if (route->port == 0) route->port = port;
    return 0;
}

// Sends the request and the data behind it, then reads the final answer's
// header; *answered is false when not one byte of it came.
int32_t Exchange(CONNECTION* connection, const REQUEST_TEXT& request, const char* data,
                 int32_t length, int32_t timeout, NETVANE_HTTP_HEADER* header,
                 bool* answered) {
    *answered = false;
    int32_t code = SendBytes(connection->stream(), request.text(), request.length());
    if (code == 0 && data != nullptr) code = SendBytes(connection->stream(), data, length);
    if (code != 0) return code;
    HEADER_READ read;
    code = ReadFinalHttpHeader(connection->reader(), timeout, header, &read);
    *answered = read.bytes > 0;
    return code;
}

// Readies the connection for the authorized repetition: a proxy that asked
// to close gets a new connection, otherwise the 407's body is read away.
int32_t PrepareRepeat(CONNECTION* connection, const ROUTE& route, int32_t timeout,
                      const NETVANE_HTTP_HEADER& header, bool announce) {
    if (header.Close == 1) {
        connection->Close();
        return connection->Open(route, announce);
    }
    // The next header must start right where this body ends. With a 407 body of "deny!" left in
    // place, the next status line would begin with those five bytes.
    DrainResponseBody(connection->reader(), header.ContentLength, timeout);
    return 0;
}

// After a 407: readies the connection and gets the authorization value for
// the repetition, which the request header so far may carry itself. Only a
// POST announces its new connection.
int32_t Authorize(CONNECTION* connection, const ROUTE& route, int32_t timeout,
                  const NETVANE_HTTP_HEADER& header, const char* target,
                  const REQUEST_TEXT& soFar, bool announce, char* value) {
    // Checked before the connection is touched, so a header that was cut short is neither drained
    // for nor sent.
    if (!soFar.fits()) return ERROR_INSUFFICIENT_BUFFER;
    int32_t code = PrepareRepeat(connection, route, timeout, header, announce);
    if (code != 0) return code;
    // The reader goes along because a handshake needs an exchange of its own before the value is
    // complete. The value array must hold kAuthorizationCapacity bytes, since that size is assumed
    // here and not passed in.
    return GetProxyAuthorization(header.ProxyAuthenticate, target, soFar.text(),
                                 connection->reader(), timeout, value, kAuthorizationCapacity);
}

// Opens the route's connection and makes the first exchange.
int32_t OpenAndAsk(CONNECTION* connection, const ROUTE& route, const REQUEST_TEXT& request,
                   const char* data, int32_t length, int32_t timeout,
                   NETVANE_HTTP_HEADER* header, bool* answered) {
    *answered = false;
    int32_t code = connection->Open(route);
    if (code != 0) return code;
    return Exchange(connection, request, data, length, timeout, header, answered);
}

// A peer that let the time-out pass without one byte of an answer sends no
// body either: the body step then takes what is there at once, without a
// second wait.
int32_t ReceiveBody(CONNECTION* connection, int32_t timeout, bool answered,
                    const NETVANE_HTTP_HEADER& header, char* output, int32_t capacity,
                    int32_t flags) {
    if (!answered) timeout = 0;
    const int32_t length = header.ContentLength > 0 ? header.ContentLength : 0;
    if ((flags & NETVANE_BODY_TO_FILE) != 0) {
        return ReceiveBodyToFile(connection->reader(), timeout, length, output);
    }
    if ((flags & NETVANE_BODY_TO_BUFFER) != 0) {
        return ReceiveBodyToBuffer(connection->reader(), timeout, length, output, capacity);
    }
    return 0;
}

// The request line and Host line that every request begins with.
void AddRequestStart(REQUEST_TEXT* request, const char* method, const char* target,
                     const char* host) {
    // Target and host come from the caller and go through AddField, which keeps line ends in them
    // from starting a new header line. The method is a literal and needs no such care. The closing
    // blank line is left to the caller, who may have more lines to add.
    request->Add(method);
    request->Add(" ");
    request->AddField(target);
    request->Add(" HTTP/1.0\r\nHost: ");
    request->AddField(host);
    request->Add("\r\n");
}

int32_t GetRequest(const char* host, int32_t port, const char* target, const char* extraLines,
                   int32_t timeout, NETVANE_HTTP_HEADER* header, char* output, int32_t capacity,
                   int32_t flags) {
    if (IsBlank(target)) target = "/";
    if (extraLines == nullptr) extraLines = "";
    const char* method = (flags & NETVANE_METHOD_HEAD) != 0 ? "HEAD" : "GET";
    DebugLog("%s request: %s", method, target);

    REQUEST_TEXT first;
    AddRequestStart(&first, method, target, host);
    first.Add(extraLines);
    first.Add("\r\n");
    if (!first.fits()) return ERROR_INSUFFICIENT_BUFFER;

    ROUTE route;
    int32_t code = FindRoute(host, port, target, &route);
    if (code != 0) return code;
    CONNECTION connection(timeout);
    bool answered = false;
    code = OpenAndAsk(&connection, route, first, nullptr, 0, timeout, header, &answered);
    if (code != 0) return code;

    if (header->Status == kStatusProxyAuthRequired && route.viaProxy) {
        REQUEST_TEXT soFar;
        AddRequestStart(&soFar, method, target, host);
        soFar.Add(extraLines);
        soFar.Add("Proxy-Connection: Keep-Alive\r\n");
        char value[kAuthorizationCapacity];
        code = Authorize(&connection, route, timeout, *header, target, soFar, false, value);
        if (code != 0) return code;
        REQUEST_TEXT authorized;
        AddRequestStart(&authorized, method, target, host);
        authorized.Add("Proxy-Authorization: ");
        authorized.AddField(value);
        authorized.Add("\r\nProxy-Connection: Keep-Alive\r\n");
        authorized.Add(extraLines);
        authorized.Add("\r\n");
        if (!authorized.fits()) return ERROR_INSUFFICIENT_BUFFER;
        code = Exchange(&connection, authorized, nullptr, 0, timeout, header, &answered);
        if (code != 0) return code;
    }
    return ReceiveBody(&connection, timeout, answered, *header, output, capacity, flags);
}

// The bytes to post: 0 with no data when neither flag gives any.
int32_t GetPostData(const char* data, int32_t flags, HEAP_DATA* out, int32_t* length) {
    *length = 0;
    // Here data is the path of a file. Its length comes from the reader and not from strlen, so
    // NUL bytes inside the file are posted too.
    if ((flags & NETVANE_POST_DATA_FILE) != 0) {
        char* content = nullptr;
        int32_t code = ReadWholeFile(data, &content, length, kReadWholeFileAsText);
        if (code != 0) return code;
        out->reset(content);
    }
    // Tested after the file flag, so with both flags set a copied text replaces the file's
    // content, which reset then frees.
    if ((flags & NETVANE_POST_DATA_TEXT) != 0) {
        char* copy = nullptr;
        int32_t code = DuplicateText(data, &copy);
        if (code != 0) return code;
        // No copy leaves out and length as they were; PostRequest recognizes the empty pointer as
        // nothing to post.
        if (copy != nullptr) {
            out->reset(copy);
            *length = static_cast<int32_t>(strlen(copy));
        }
    }
    return 0;
}

int32_t PostRequest(const char* host, int32_t port, const char* target, int32_t timeout,
                    NETVANE_HTTP_HEADER* header, const char* data, char* output,
                    int32_t capacity, int32_t flags) {
    HEAP_DATA content;
    int32_t length = 0;
    int32_t code = GetPostData(data, flags, &content, &length);
    if (code != 0) return code;
    if (!content) return 0;
    if (target == nullptr) target = "";

    DebugLog("POST request: %s", target);
    REQUEST_TEXT first;
    AddRequestStart(&first, "POST", target, host);
    first.Add("Content-Length: ");
    first.AddNumber(length);
    first.Add("\r\n\r\n");
    if (!first.fits()) return ERROR_INSUFFICIENT_BUFFER;

    ROUTE route;
    code = FindRoute(host, port, target, &route);
    if (code != 0) return code;
    CONNECTION connection(timeout);
    bool answered = false;
    code = OpenAndAsk(&connection, route, first, content.get(), length, timeout, header,
                      &answered);
    if (code != 0) return code;

    if (header->Status == kStatusProxyAuthRequired && route.viaProxy) {
        // The carrier of a handshake has no body.
        REQUEST_TEXT soFar;
        AddRequestStart(&soFar, "POST", target, host);
        soFar.Add("Proxy-Connection: Keep-Alive\r\nContent-Length: 0\r\n");
        char value[kAuthorizationCapacity];
        code = Authorize(&connection, route, timeout, *header, target, soFar, true, value);
        if (code != 0) return code;

        REQUEST_TEXT authorized;
        REQUEST_TEXT shown;
        char masked[kAuthorizationCapacity];
        MaskAuthorizationValue(value, masked, sizeof masked);
        for (REQUEST_TEXT* text : {&authorized, &shown}) {
            AddRequestStart(text, "POST", target, host);
            text->Add("Proxy-Connection: Keep-Alive\r\nProxy-Authorization: ");
            text->AddField(text == &authorized ? value : masked);
            text->Add("\r\nContent-Length: ");
            text->AddNumber(length);
            text->Add("\r\n\r\n");
        }
        if (!authorized.fits()) return ERROR_INSUFFICIENT_BUFFER;
        DebugLog("Sending Header: |%s|", shown.text());
        code = Exchange(&connection, authorized, content.get(), length, timeout, header,
                        &answered);
        if (code != 0) return code;
    }
    content.reset();
    return ReceiveBody(&connection, timeout, answered, *header, output, capacity, flags);
}

}  // namespace

extern "C" {

int32_t NETVANE_API Netvane_HttpGetRequest(const char* host, int32_t port, const char* target,
                                           const char* extraHeaderLines, int32_t timeoutSeconds,
                                           NETVANE_HTTP_HEADER* header, char* output,
                                           int32_t outputCapacity, int32_t flags) {
    // GetRequest reads the status back from this record to decide about the repetition, so it
    // cannot do without one.
    if (header == nullptr) return ERROR_INVALID_PARAMETER;
    return GetRequest(host, port, target, extraHeaderLines, timeoutSeconds, header, output,
                      outputCapacity, flags);
}

int32_t NETVANE_API Netvane_HttpPostRequest(const char* host, int32_t port, const char* target,
                                            int32_t timeoutSeconds, NETVANE_HTTP_HEADER* header,
                                            const char* data, char* output,
                                            int32_t outputCapacity, int32_t flags) {
    // Refused before the post data is read or copied.
    if (header == nullptr) return ERROR_INVALID_PARAMETER;
    return PostRequest(host, port, target, timeoutSeconds, header, data, output, outputCapacity,
                       flags);
}

}  // extern "C"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "netlib/loopback_peer_win32.h"
#include "netlib/netvane.h"
#include "tests/support/test_support.h"

namespace {

using PEER = LOOPBACK_PEER;

// The body stays empty unless the call asked for NETVANE_BODY_TO_BUFFER, so an empty body alone
// does not show that the peer sent none.
struct Response {
    int32_t code;
    NETVANE_HTTP_HEADER header;
    std::string body;
};

Response Get(const PEER& peer, const char* target, int32_t flags, int32_t capacity = 4096,
             const char* extra = nullptr, int32_t timeout = 2) {
    Response r;
    // Filler in place of zeros, so a header field the export failed to set does not pass for an
    // empty or zero one.
    memset(&r.header, 0x5A, sizeof r.header);
    // At least one byte is allocated, so data() stays a usable pointer for a capacity of 0 or
    // less, while the export still gets the capacity as given.
    std::vector<char> buffer(static_cast<size_t>(capacity > 0 ? capacity : 1), 'Z');
    r.code = Netvane_HttpGetRequest("127.0.0.1", peer.port(), target, extra, timeout, &r.header,
                                    buffer.data(), capacity, flags);
    if (flags & NETVANE_BODY_TO_BUFFER) r.body = buffer.data();
    return r;
}

// The session member is built before the test body and destroyed after it, so it covers every peer
// and call, which are locals of the test.
class HttpRequest : public ::testing::Test {
    WINSOCK_SESSION winsock_;
};

TEST_F(HttpRequest, BlankTargetRequestsRootAndReadsBody) {
    PEER peer({{PEER::ReadRequest(),
                PEER::Send("HTTP/1.0 200 OK\r\nContent-Length: 5\r\nLocation: /x\r\n\r\nhello"),
                PEER::Close()}});
    Response r = Get(peer, "  ", NETVANE_BODY_TO_BUFFER);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.header.Status, 200);
    EXPECT_STREQ(r.header.StatusLine, "HTTP/1.0 200 OK");
    EXPECT_STREQ(r.header.Location, "/x");
    EXPECT_EQ(r.body, "hello");
    // The whole request is compared, so a header line that nobody asked for would fail here as
    // well.
    EXPECT_EQ(peer.received(0), "GET / HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(HttpRequest, ExtraLinesAndHeadMethod) {
    PEER peer({{PEER::ReadRequest(), PEER::Send("HTTP/1.0 200 OK\r\n\r\n"), PEER::Close()}});
    Response r = Get(peer, "/q?a=1", NETVANE_METHOD_HEAD | NETVANE_BODY_TO_BUFFER, 64,
                     "Accept: */*\r\nX-A: b\r\n");
    EXPECT_EQ(r.code, 0);
    // The buffer started as 'Z' bytes, so an empty string means the export wrote the terminator
    // even though no body arrived.
    EXPECT_EQ(r.body, "");
    EXPECT_EQ(peer.received(0),
              "HEAD /q?a=1 HTTP/1.0\r\nHost: 127.0.0.1\r\nAccept: */*\r\nX-A: b\r\n\r\n");
}

// A hostile origin ends the request within twice the time-out, with a code
// that says why, and its header never runs on into the body.
TEST_F(HttpRequest, HostileHeaderEndsWithinTwiceTheTimeOut) {
    struct CASE {
        const char* name;
        std::vector<PEER::STEP> reply;
        int32_t code;
    };
    // Sixteen pauses of 500 ms make 8 seconds, more than the 6 allowed below, while each gap is
    // far shorter than the 3-second time-out. A limit on single receives would never strike, so
    // only a limit on the whole header passes.
    std::vector<PEER::STEP> trickle = {PEER::Send("HTTP/1.0 200 OK\r\n")};
    for (int i = 0; i < 16; ++i) {
        trickle.push_back(PEER::Pause(500));
        trickle.push_back(PEER::Send("X-Line: " + std::to_string(i) + "\r\n"));
    }
    // The 10 MB line has no end, so the reader must give up by size. WSAEMSGSIZE tells that apart
    // from running out of time.
    const CASE cases[] = {
        {"10 MB header line",
         {PEER::Send("HTTP/1.0 200 OK\r\nX-Big: " + std::string(10 * 1024 * 1024, 'x'))},
         WSAEMSGSIZE},
        {"one line every half second", trickle, WSAETIMEDOUT},
    };
    for (const CASE& c : cases) {
        std::vector<PEER::STEP> script = {PEER::ReadRequest()};
        script.insert(script.end(), c.reply.begin(), c.reply.end());
        script.push_back(PEER::Close());
        PEER peer({script});
        const auto start = std::chrono::steady_clock::now();
        Response r = Get(peer, "/h", NETVANE_BODY_TO_BUFFER, 4096, nullptr, 3);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_EQ(r.code, c.code) << c.name;
        // Twice the time-out of 3 seconds passed to Get.
        EXPECT_LT(took, std::chrono::seconds(6)) << c.name;
    }
}

// Header lines that fill the reader's line buffer right before their line
// end, or cross it, leave the fields behind them and the body whole.
TEST_F(HttpRequest, LongHeaderLinesKeepTheFieldsAndBodyBehindThem) {
    const size_t lengths[] = {998, 999, 1000, 1997, 1998, 2010};
    std::vector<PEER::SCRIPT> scripts;
    for (size_t length : lengths) {
        scripts.push_back({PEER::ReadRequest(),
                           PEER::Send("HTTP/1.0 200 OK\r\nX-Long: " + std::string(length - 8, 'v') +
                                      "\r\nContent-Type: text/after\r\nContent-Length: 5\r\n\r\nhello"),
                           PEER::Close()});
    }
    PEER peer(scripts);
    for (size_t length : lengths) {
        Response r = Get(peer, "/long", NETVANE_BODY_TO_BUFFER);
        EXPECT_EQ(r.code, 0) << length;
        EXPECT_STREQ(r.header.ContentType, "text/after") << length;
        EXPECT_EQ(r.header.ContentLength, 5) << length;
        EXPECT_EQ(r.body, "hello") << length;
    }
}

// An interim response is no answer: the final one behind it is, for a GET
// and for a POST.
TEST_F(HttpRequest, InterimResponseBeforeTheAnswerIsReadPast) {
    const std::string reply =
        "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody";
    PEER peer({{PEER::ReadRequest(), PEER::Send(reply), PEER::Close()},
               {PEER::ReadRequest(), PEER::Send(reply), PEER::Close()}});
    Response r = Get(peer, "/i", NETVANE_BODY_TO_BUFFER);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.header.Status, 200);
    EXPECT_STREQ(r.header.StatusLine, "HTTP/1.1 200 OK");
    EXPECT_EQ(r.body, "body");
    NETVANE_HTTP_HEADER header;
    char body[64] = "";
    EXPECT_EQ(Netvane_HttpPostRequest("127.0.0.1", peer.port(), "/p", 2, &header, "d=1", body,
                                      sizeof body, NETVANE_POST_DATA_TEXT | NETVANE_BODY_TO_BUFFER),
              0);
    EXPECT_EQ(header.Status, 200);
    EXPECT_STREQ(body, "body");
}

// An origin that reads the request and never answers costs one time-out,
// not a second one for a body that cannot come; the answer is still 0 with
// an empty record and text.
TEST_F(HttpRequest, SilentOriginCostsOneTimeOut) {
    PEER peer({{PEER::ReadRequest(), PEER::Pause(5000), PEER::Close()}});
    const auto start = std::chrono::steady_clock::now();
    Response r = Get(peer, "/silent", NETVANE_BODY_TO_BUFFER, 64, nullptr, 2);
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.header.Status, 0);
    EXPECT_STREQ(r.header.StatusLine, "");
    EXPECT_EQ(r.body, "");
    EXPECT_GE(took, std::chrono::milliseconds(1900));
    EXPECT_LT(took, std::chrono::milliseconds(3500));
}

TEST_F(HttpRequest, WithoutBodyFlagNothingIsRead) {
    // The body is sent although nobody will read it; the call still has to return 0 with the
    // header filled in.
    PEER peer({{PEER::ReadRequest(), PEER::Send("HTTP/1.0 200 OK\r\n\r\nunread body")}});
    Response r = Get(peer, "/", NETVANE_METHOD_HEAD, 16);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.header.Status, 200);
}

struct BodyCase {
    const char* name;
    std::vector<PEER::STEP> reply;
    int32_t capacity;
    const char* want;
    int32_t announced;  // the record's ContentLength, beside the bytes that came
};

TEST_F(HttpRequest, BodyEndsWhereItMust) {
    const std::string header20 = "HTTP/1.0 200 OK\r\nContent-Length: 20\r\n\r\n";
    const std::string header100 = "HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\n";
    const BodyCase cases[] = {
        {"capacity cuts", {PEER::Send(header20 + "0123456789abcdefghij")}, 10, "012345678", 20},
        {"split across sends",
         {PEER::Send("HTTP/1.0 200 OK\r\nConte"), PEER::Pause(100),
          PEER::Send("nt-Length: 20\r\n\r\n0123456789"), PEER::Pause(100),
          PEER::Send("abcdefghij")},
         64, "0123456789abcdefghij", 20},
        {"close mid-body", {PEER::Send(header100 + std::string(60, 'm')), PEER::Close()}, 200,
         "mmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmmm", 100},
        {"stall mid-body", {PEER::Send(header100 + "partial"), PEER::Pause(2500)}, 200,
         "partial", 100},
        {"no length, until close", {PEER::Send("HTTP/1.0 200 OK\r\n\r\nuntil close"),
                                    PEER::Close()},
         200, "until close", 0},
    };
    for (const BodyCase& c : cases) {
        std::vector<PEER::STEP> script = {PEER::ReadRequest()};
        script.insert(script.end(), c.reply.begin(), c.reply.end());
        script.push_back(PEER::Close());
        PEER peer({script});
        Response r = Get(peer, "/b", NETVANE_BODY_TO_BUFFER, c.capacity, nullptr, 1);
        EXPECT_EQ(r.code, 0) << c.name;
        EXPECT_EQ(r.body, c.want) << c.name;
        EXPECT_EQ(r.header.ContentLength, c.announced) << c.name;
    }
}

// Bytes of every value in a pattern that no piece size divides evenly, so a
// piece written twice or left out shows.
std::string PatternedBody(size_t size) {
    std::string body(size, '\0');
    // Plain i * 7 would repeat every 256 bytes, and the i / 251 term shifts each round. Byte 0 is
    // 0, while byte 256 is (1792 + 1) & 0xFF = 1.
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    return body;
}

// The file receives in large pieces: what comes after a stop, a stall or a
// close must still be in it exactly as received.
TEST_F(HttpRequest, BodyToFile) {
    struct CASE {
        const char* name;
        std::string body;  // what the origin sends behind its header
        const char* length;
        int stallMilliseconds;  // after the body, before the close
        std::string want;
    };
    // 3 * 1024 * 1024 + 123 is 3145851, the length written out in the cases below; change them
    // together. The bytes "after" lie beyond that length and must not reach the file.
    const std::string large = PatternedBody(3 * 1024 * 1024 + 123);
    const CASE cases[] = {
        {"bytes of any value", std::string("a\0b\r\nc", 6), "6", 0, std::string("a\0b\r\nc", 6)},
        {"larger than a piece, cut at its length", large + "after", "3145851", 0, large},
        {"stall mid-body keeps the part", large.substr(0, 700000), "3145851", 1500,
         large.substr(0, 700000)},
    };
    testsupport::TempDir dir;
    const std::string path = dir.join("body.bin");
    // The export takes the path through its output parameter, which is not const, so it needs a
    // writable copy with its own NUL.
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    // All cases write to the same path. The last leaves 700000 bytes where over 3 MB stood before,
    // so the comparison also fails if old content is kept.
    for (const CASE& c : cases) {
        PEER peer({{PEER::ReadRequest(),
                    PEER::Send(std::string("HTTP/1.0 200 OK\r\nContent-Length: ") + c.length +
                               "\r\n\r\n" + c.body),
                    PEER::Pause(c.stallMilliseconds), PEER::Close()}});
        NETVANE_HTTP_HEADER header;
        EXPECT_EQ(Netvane_HttpGetRequest("127.0.0.1", peer.port(), "/f", nullptr, 1, &header,
                                         name.data(), 0, NETVANE_BODY_TO_FILE),
                  0)
            << c.name;
        EXPECT_TRUE(testsupport::ReadFile(path) == c.want) << c.name;
    }
}

TEST_F(HttpRequest, LineEndsInTargetAndHostCannotAddHeaderLines) {
    PEER peer({{PEER::ReadRequest(), PEER::Send("HTTP/1.0 204 No Content\r\n\r\n"),
                PEER::Close()}});
    NETVANE_HTTP_HEADER header;
    char body[16];
    // The host names the Host line; the connection goes to the proxy-free
    // route, which is this host, so it must still resolve.
    EXPECT_EQ(Netvane_HttpGetRequest("127.0.0.1", peer.port(), "/a\r\nX-Evil: 1", nullptr, 2,
                                     &header, body, sizeof body, 0),
              0);
    // CR and LF arrive as %0D and %0A, which keeps "X-Evil: 1" inside the request line. The space
    // is passed on unchanged.
    EXPECT_EQ(peer.received(0), "GET /a%0D%0AX-Evil: 1 HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(HttpRequest, RequestTooLongIsNotSent) {
    PEER peer({});
    Response r = Get(peer, ("/" + std::string(2100, 'p')).c_str(), NETVANE_BODY_TO_BUFFER);
    EXPECT_EQ(r.code, ERROR_INSUFFICIENT_BUFFER);
    // The code alone could also come from a later step; no accepted connection shows the length
    // was tested before connecting.
    EXPECT_EQ(peer.accepted(), 0);
}

TEST_F(HttpRequest, RefusedConnectionLeavesRecordUntouched) {
    int port;
    {
        // The peer is created only to obtain a port. Leaving the block destroys it, so nothing
        // should be listening there when the request connects.
        PEER closed({});
        port = closed.port();
    }
    NETVANE_HTTP_HEADER header;
    memset(&header, 0x5A, sizeof header);
    char body[8];
    EXPECT_EQ(Netvane_HttpGetRequest("127.0.0.1", port, "/", nullptr, 1, &header, body,
                                     sizeof body, NETVANE_BODY_TO_BUFFER),
              WSAECONNREFUSED);
    // The memset pattern read as a 32-bit number: the status was never written.
    EXPECT_EQ(header.Status, 0x5A5A5A5A);
}

// The peer plays the proxy of every request, with no credentials stored.
class HttpRequestThroughProxy : public HttpRequest {
protected:
    // Runs before the base class gives up its Winsock session, and keeps the next test from being
    // sent to a peer that is gone.
    ~HttpRequestThroughProxy() override { Netvane_SetProxyConfig(nullptr); }
    // No user or password is set, so the tests below expect a Proxy-Authorization line with an
    // empty value.
    void UseProxy(const PEER& peer) {
        NETVANE_PROXY_CONFIG config = {};
        config.ProxyMode = 1;
        config.ProxyHost = "127.0.0.1";
        config.ProxyPort = static_cast<uint32_t>(peer.port());
        Netvane_SetProxyConfig(&config);
    }
};

// One script means one connection, so both requests end up in received(0). The body "deny!" must
// be read away first, or the second status line would not match. The second 407 is the final
// answer, and the caller's extra line has to be in the repetition too.
TEST_F(HttpRequestThroughProxy, ProxyChallengeKeepAliveIsAnsweredOnTheSameConnection) {
    PEER peer({{PEER::ReadRequest(),
                PEER::Send("HTTP/1.0 407 Proxy Authentication Required\r\n"
                           "Proxy-Authenticate: Basic realm=\"p\"\r\n"
                           "Proxy-Connection: keep-alive\r\nContent-Length: 5\r\n\r\ndeny!"),
                PEER::ReadRequest(),
                PEER::Send("HTTP/1.0 407 Again\r\nProxy-Connection: keep-alive\r\n"
                           "Content-Length: 4\r\n\r\nnope"),
                PEER::Close()}});
    UseProxy(peer);
    Response r = Get(peer, "/r", NETVANE_BODY_TO_BUFFER, 64, "X-A: 1\r\n");
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.header.Status, 407);
    EXPECT_STREQ(r.header.StatusLine, "HTTP/1.0 407 Again");
    EXPECT_EQ(r.body, "nope");
    EXPECT_EQ(peer.accepted(), 1);
    EXPECT_EQ(peer.received(0),
              "GET /r HTTP/1.0\r\nHost: 127.0.0.1\r\nX-A: 1\r\n\r\n"
              "GET /r HTTP/1.0\r\nHost: 127.0.0.1\r\nProxy-Authorization: \r\n"
              "Proxy-Connection: Keep-Alive\r\nX-A: 1\r\n\r\n");
}

// A fixed proxy port without a proxy host sends the request to the origin
// at that port: the origin is no proxy, and its 407 gets no credentials.
TEST_F(HttpRequestThroughProxy, PortWithoutProxyHostIsTheOriginItself) {
    PEER peer({{PEER::ReadRequest(),
                PEER::Send("HTTP/1.0 407 Proxy Authentication Required\r\n"
                           "Proxy-Authenticate: Basic realm=\"origin\"\r\n"
                           "Proxy-Connection: keep-alive\r\nContent-Length: 4\r\n\r\ndeny"),
                PEER::ReadRequest(), PEER::Close()}});
    NETVANE_PROXY_CONFIG config = {};
    config.ProxyMode = 1;
    config.ProxyHost = "";
    config.ProxyPort = static_cast<uint32_t>(peer.port());
    config.ProxyUser = "user";
    config.ProxyPassword = "secret";
    Netvane_SetProxyConfig(&config);
    NETVANE_HTTP_HEADER header;
    char body[64] = "";
    // The origin's own port is not used: the proxy port is.
    EXPECT_EQ(Netvane_HttpGetRequest("127.0.0.1", 1, "/r", nullptr, 2, &header, body,
                                     sizeof body, NETVANE_BODY_TO_BUFFER),
              0);
    EXPECT_EQ(header.Status, 407);
    EXPECT_STREQ(body, "deny");
    EXPECT_EQ(peer.accepted(), 1);
    EXPECT_EQ(peer.received(0), "GET /r HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
}

TEST_F(HttpRequestThroughProxy, ProxyChallengeWithCloseIsAnsweredOnANewConnection) {
    const PEER::SCRIPT challenge = {
        PEER::ReadRequest(),
        PEER::Send("HTTP/1.0 407 Denied\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                   "Connection: close\r\n\r\n"),
        PEER::Close()};
    const PEER::SCRIPT answer = {PEER::ReadRequest(),
                                 PEER::Send("HTTP/1.0 200 OK\r\n\r\nfine"), PEER::Close()};
    // The scripts are played in order of connection: the first closes after its 407, so the
    // repetition can only be answered by the second.
    PEER peer({challenge, answer});
    UseProxy(peer);
    Response r = Get(peer, "/r", NETVANE_BODY_TO_BUFFER);
    EXPECT_EQ(r.code, 0);
    EXPECT_EQ(r.header.Status, 200);
    EXPECT_EQ(r.body, "fine");
    EXPECT_EQ(peer.accepted(), 2);
    EXPECT_NE(peer.received(1).find("Proxy-Authorization: \r\n"), std::string::npos);
}

TEST_F(HttpRequest, ConcurrentCallsAreIndependent) {
    constexpr int kCalls = 4;
    // The scripts are all alike because the order in which the threads connect is not fixed.
    std::vector<PEER::SCRIPT> scripts;
    for (int i = 0; i < kCalls; ++i) {
        scripts.push_back({PEER::ReadRequest(),
                           PEER::Send("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n\r\nabc"),
                           PEER::Close()});
    }
    PEER peer(scripts);
    std::vector<int32_t> codes(kCalls, -1);
    std::vector<std::string> bodies(kCalls);
    std::vector<std::thread> threads;
    for (int i = 0; i < kCalls; ++i) {
        // Each thread writes only to its own element of vectors that do not grow, so no lock is
        // needed. The index is captured by value because the loop goes on changing it.
        threads.emplace_back([&, i] {
            Response r = Get(peer, "/c", NETVANE_BODY_TO_BUFFER);
            codes[i] = r.code;
            bodies[i] = r.body;
        });
    }
    for (std::thread& t : threads) t.join();
    for (int i = 0; i < kCalls; ++i) {
        EXPECT_EQ(codes[i], 0);
        EXPECT_EQ(bodies[i], "abc");
    }
}

int32_t Post(const PEER& peer, const char* data, int32_t flags, NETVANE_HTTP_HEADER* header,
             std::string* body) {
    // A call that writes no body leaves "untouched" here, which then comes back as the body.
    char buffer[256] = "untouched";
    int32_t code = Netvane_HttpPostRequest("127.0.0.1", peer.port(), "/p", 2, header, data,
                                           buffer, sizeof buffer, flags);
    *body = buffer;
    return code;
}

TEST_F(HttpRequest, PostSendsTextWithItsLength) {
    PEER peer({{PEER::ReadRequest(), PEER::Send("HTTP/1.0 201 Created\r\n\r\nmade"),
                PEER::Close()}});
    NETVANE_HTTP_HEADER header;
    std::string body;
    EXPECT_EQ(Post(peer, "a=1&b=2", NETVANE_POST_DATA_TEXT | NETVANE_BODY_TO_BUFFER, &header,
                   &body),
              0);
    EXPECT_EQ(header.Status, 201);
    EXPECT_EQ(body, "made");
    EXPECT_EQ(peer.received(0),
              "POST /p HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: 7\r\n\r\na=1&b=2");
}

TEST_F(HttpRequest, PostOfFileSendsEveryByteIncludingNul) {
    testsupport::TempDir dir;
    const std::string path = dir.join("data.bin");
    // The size is given because the literal would otherwise end at its first NUL, leaving one byte
    // of the five.
    const std::string data("x\0y\0z", 5);
    ASSERT_TRUE(testsupport::WriteFile(path, data));
    PEER peer({{PEER::ReadRequest(), PEER::Send("HTTP/1.0 200 OK\r\n\r\n"), PEER::Close()}});
    NETVANE_HTTP_HEADER header;
    std::string body;
    EXPECT_EQ(Post(peer, path.c_str(), NETVANE_POST_DATA_FILE, &header, &body), 0);
    EXPECT_EQ(peer.received(0),
              "POST /p HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: 5\r\n\r\n" + data);
}

TEST_F(HttpRequest, PostWithoutDataOrWithMissingFileDoesNotConnect) {
    PEER peer({});
    NETVANE_HTTP_HEADER header;
    memset(&header, 0x5A, sizeof header);
    std::string body;
    // Text without a data flag, and a data flag without text, both mean nothing to post and return
    // 0. Only the missing file is an error, and its code is passed through.
    EXPECT_EQ(Post(peer, "text", NETVANE_BODY_TO_BUFFER, &header, &body), 0);
    EXPECT_EQ(Post(peer, nullptr, NETVANE_POST_DATA_TEXT, &header, &body), 0);
    testsupport::TempDir dir;
    EXPECT_EQ(Post(peer, dir.join("missing.bin").c_str(), NETVANE_POST_DATA_FILE, &header, &body),
              ERROR_FILE_NOT_FOUND);
    // Checked once after all three calls, so none of them may have written the record or
    // connected.
    EXPECT_EQ(header.Status, 0x5A5A5A5A);
    EXPECT_EQ(peer.accepted(), 0);
}

// The data "d=1" has to follow both headers, as the proxy dropped the first request. Here
// Proxy-Connection stands before Proxy-Authorization, the reverse of the order in a GET.
TEST_F(HttpRequestThroughProxy, PostChallengeRepeatsWithDataAndConnectionLineFirst) {
    PEER peer({{PEER::ReadRequest(),
                PEER::Send("HTTP/1.0 407 Denied\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                           "Proxy-Connection: keep-alive\r\nContent-Length: 0\r\n\r\n"),
                PEER::ReadRequest(), PEER::Send("HTTP/1.0 200 OK\r\n\r\nok"), PEER::Close()}});
    UseProxy(peer);
    NETVANE_HTTP_HEADER header;
    std::string body;
    EXPECT_EQ(Post(peer, "d=1", NETVANE_POST_DATA_TEXT | NETVANE_BODY_TO_BUFFER, &header, &body),
              0);
    EXPECT_EQ(body, "ok");
    EXPECT_EQ(peer.received(0),
              "POST /p HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Length: 3\r\n\r\nd=1"
              "POST /p HTTP/1.0\r\nHost: 127.0.0.1\r\nProxy-Connection: Keep-Alive\r\n"
              "Proxy-Authorization: \r\nContent-Length: 3\r\n\r\nd=1");
}

}  // namespace

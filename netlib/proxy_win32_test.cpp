/*
 * Drives the proxy calls against scripted loopback peers, which play the script server, the proxy
 * or the origin. The configuration is passed to no request or lookup: each test installs it with
 * Netvane_SetProxyConfig and then calls the lookup, the GET or the authorization export, which
 * must pick it up. Mode 2 takes its answer from a fetched script, mode 1 from a fixed host and
 * port. The peers record what they received, so the tests can check which credentials were sent
 * and on how many connections.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "foundation/strings.h"
#include "netlib/loopback_peer_win32.h"
#include "netlib/netvane.h"
#include "ntlm/hex_test_support.h"

namespace {

using PEER = LOOPBACK_PEER;

class Proxy : public ::testing::Test {
protected:
    // Runs after a failed ASSERT too, so one test's configuration does not reach the next. The
    // destructor body runs before winsock_ is destroyed, so the Winsock session is still open
    // during this call.
    ~Proxy() override { Netvane_SetProxyConfig(nullptr); }
    WINSOCK_SESSION winsock_;
};

PEER::SCRIPT ServeScript() {
    // The three returns cover a direct answer, a proxy without a port and a list of two proxies.
    static const std::string script =
        "function FindProxyForURL(url, host) {\n"
        "  if (host == \"direct.test\") return \"DIRECT\";\n"
        "  if (host == \"one.test\") return \"PROXY solo.test\";\n"
        "  return \"PROXY first.test:3128; PROXY second.test:8080\";\n"
        "}\n";
    char length[16];
    IntToString((int32_t)script.size(), length, sizeof length);
    return {PEER::ReadRequest(),
            PEER::Send(std::string("HTTP/1.0 200 OK\r\nContent-Type: application/x-ns-proxy-autoconfig\r\n"
                                   "Content-Length: ") +
                       length + "\r\n\r\n" + script),
            PEER::Close()};
}

struct Answer {
    int32_t code;
    std::string host;
    int32_t port;
};

Answer Lookup(const char* url) {
    char host[100];
    // Starts at -1 so that a lookup which leaves the port untouched cannot pass for the 0 that the
    // direct and failing cases expect.
    int32_t port = -1;
    int32_t code = Netvane_GetProxyForUrl(url, host, sizeof host, &port);
    return {code, host, port};
}

// The script is fetched from loopback and evaluated for the URL; each lookup
// names its own script URL, so that no cached script stands in for it.
TEST_F(Proxy, AutoConfigScriptChoosesPerUrl) {
    // Of a list the first proxy is taken, a proxy without a port gets 80, and DIRECT answers 0
    // with an empty host and port 0.
    const struct {
        const char* url;
        const char* host;
        int32_t port;
    } cases[] = {
        {"http://origin.test/page", "first.test", 3128},
        {"http://one.test/", "solo.test", 80},
        {"http://direct.test/", "", 0},
    };
    // One connection script for each case, since each lookup fetches once; a new case needs
    // another ServeScript() here.
    PEER peer({ServeScript(), ServeScript(), ServeScript()});
    int n = 0;
    for (const auto& c : cases) {
        std::string script = "http://127.0.0.1:" + std::to_string(peer.port()) + "/proxy" +
                             std::to_string(n++) + ".pac";
        NETVANE_PROXY_CONFIG config = {};
        config.ProxyMode = 2;
        config.AutoConfigUrl = script.c_str();
        ASSERT_EQ(0, Netvane_SetProxyConfig(&config));
        Answer a = Lookup(c.url);
        EXPECT_EQ(0, a.code) << c.url;
        EXPECT_EQ(c.host, a.host) << c.url;
        EXPECT_EQ(c.port, a.port) << c.url;
    }
}

TEST_F(Proxy, UnreachableScriptAnswersTheWindowsCode) {
    std::string url = "http://127.0.0.1:" + std::to_string(UnusedLoopbackPort()) + "/none.pac";

    NETVANE_PROXY_CONFIG config = {};
    config.ProxyMode = 2;
    config.AutoConfigUrl = url.c_str();
    Netvane_SetProxyConfig(&config);
    Answer a = Lookup("http://origin.test/");
    // Only the sign is checked, not one particular code; host and port must still be set to their
    // empty values.
    EXPECT_GT(a.code, 0);
    EXPECT_EQ("", a.host);
    EXPECT_EQ(0, a.port);
}

std::string ChallengeBase64() {
    std::vector<uint8_t> bytes = FromHex(kExampleChallengeHex);
    // Base64 makes 4 characters of 3 bytes, so 400 leaves room for a challenge of 297 bytes (396
    // characters) and the terminator.
    char text[400];
    Base64Encode(bytes.data(), (int)bytes.size(), text, sizeof text, 0, 0);
    return text;
}

void InstallFixedProxy(int port) {
    NETVANE_PROXY_CONFIG config = {};
    config.ProxyMode = 1;
    config.ProxyHost = "127.0.0.1";
    config.ProxyPort = (uint32_t)port;
    config.ProxyUser = "CORP\\joe";
    config.ProxyPassword = "s3cret";
    Netvane_SetProxyConfig(&config);
}

// The whole NTLM round on one kept-alive proxy connection: the plain request,
// the carrier with the type 1 message, and the authorized request.
TEST_F(Proxy, NtlmRoundThroughTheProxy) {
    // The second 407 has a four-byte body. The client must read it to its end before it sends the
    // third request, or "wait" would be taken for the start of the 200 response on the same
    // connection.
    PEER peer({{PEER::ReadRequest(),
                PEER::Send("HTTP/1.0 407 Proxy Authentication Required\r\n"
                           "Proxy-Authenticate: NTLM\r\nProxy-Connection: keep-alive\r\n"
                           "Content-Length: 0\r\n\r\n"),
                PEER::ReadRequest(),
                PEER::Send("HTTP/1.0 407 Proxy Authentication Required\r\n"
                           "Proxy-Authenticate: NTLM " + ChallengeBase64() +
                           "\r\nProxy-Connection: keep-alive\r\nContent-Length: 4\r\n\r\nwait"),
                PEER::ReadRequest(),
                PEER::Send("HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok"),
                PEER::Close()}});
    InstallFixedProxy(peer.port());
    NETVANE_HTTP_HEADER header;
    char body[64];
    int32_t code = Netvane_HttpGetRequest("origin.test", 80, "http://origin.test/r", nullptr, 2,
                                          &header, body, sizeof body, NETVANE_BODY_TO_BUFFER);
    EXPECT_EQ(0, code);
    EXPECT_EQ(200, header.Status);
    EXPECT_STREQ("ok", body);
    // NTLM authenticates the connection, not the single request, so a reconnect between the
    // messages would void the exchange.
    EXPECT_EQ(1, peer.accepted());
    std::string got = peer.received(0);
    size_t type1 = got.find("Proxy-Authorization: NTLM TlRMTVNTUAAB");
    size_t type3 = got.find("Proxy-Authorization: NTLM TlRMTVNTUAAD");
    // Both searches must have succeeded before the order means anything: npos is the largest
    // size_t, so a missing type 3 message alone would still satisfy the comparison below.
    EXPECT_NE(std::string::npos, type1) << got;
    EXPECT_NE(std::string::npos, type3) << got;
    EXPECT_LT(type1, type3);
}

// With no proxy for the request, a 407 comes from the origin itself: it is
// the response, and the stored proxy credentials never go there.
TEST_F(Proxy, OriginAskingForProxyCredentialsGetsNone) {
    const PEER::SCRIPT origin = {
        PEER::ReadRequest(),
        PEER::Send("HTTP/1.0 407 Proxy Authentication Required\r\n"
                   "Proxy-Authenticate: Basic realm=\"p\"\r\nContent-Length: 4\r\n\r\ngive"),
        PEER::Close()};
    // Mode 0 uses no proxy at all; mode 2 reaches the same result through the script, which
    // answers DIRECT for direct.test. Only mode 2 needs a peer that serves the script.
    for (int32_t mode : {0, 2}) {
        PEER script(mode == 2 ? std::vector<PEER::SCRIPT>{ServeScript()} : std::vector<PEER::SCRIPT>{});
        PEER peer({origin});
        const std::string scriptUrl = "http://127.0.0.1:" + std::to_string(script.port()) + "/direct.pac";
        NETVANE_PROXY_CONFIG config = {};
        config.ProxyMode = static_cast<uint32_t>(mode);
        config.AutoConfigUrl = scriptUrl.c_str();
        config.ProxyUser = "CORP\\joe";
        config.ProxyPassword = "s3cret";
        ASSERT_EQ(0, Netvane_SetProxyConfig(&config));
        NETVANE_HTTP_HEADER header;
        char body[64];
        // The connection goes to the loopback address, while the host in the URL is the one the
        // script decides on.
        EXPECT_EQ(0, Netvane_HttpGetRequest("127.0.0.1", peer.port(), "http://direct.test/r", nullptr,
                                            2, &header, body, sizeof body, NETVANE_BODY_TO_BUFFER))
            << mode;
        EXPECT_EQ(407, header.Status) << mode;
        EXPECT_STREQ("give", body) << mode;
        // A single connection shows that the 407 did not lead to a second attempt on a new one.
        EXPECT_EQ(1, peer.accepted()) << mode;
        EXPECT_EQ(std::string::npos, peer.received(0).find("Proxy-Authorization")) << mode;
    }
}

// The export on its own: Basic needs no exchange; NTLM names this computer.
TEST_F(Proxy, AuthorizationExport) {
    // Port 1 is never connected to here: the NTLM part below opens its own connection to the peer.
    InstallFixedProxy(1);
    char value[1000];
    EXPECT_EQ(0, Netvane_HttpGetProxyAuthorization("Basic realm=\"p\"", "http://o/", "GET http://o/ HTTP/1.0\r\n",
                                                   INVALID_SOCKET, 1, value, sizeof value));
    EXPECT_STREQ("Basic Q09SUFxqb2U6czNjcmV0", value);
    // The hexadecimal literal does not fit a signed 32-bit integer, so it is cast to compare equal
    // to the negative code.
    EXPECT_EQ((int32_t)0x8007202A,
              Netvane_HttpGetProxyAuthorization("Negotiate", "http://o/", "GET", INVALID_SOCKET, 1,
                                                value, sizeof value));

    // For NTLM the export carries out the first half itself: it sends a request over the given
    // socket, reads this challenge and answers with the finished type 3 value.
    PEER peer({{PEER::ReadRequest(),
                PEER::Send("HTTP/1.0 407 x\r\nProxy-Authenticate: NTLM " + ChallengeBase64() +
                           "\r\nContent-Length: 0\r\n\r\n")}});
    SOCKET s = INVALID_SOCKET;
    ASSERT_EQ(0, Netvane_OpenConnection("127.0.0.1", peer.port(), &s));
    EXPECT_EQ(0, Netvane_HttpGetProxyAuthorization("NTLM", "http://o/", "GET http://o/ HTTP/1.0\r\n",
                                                   s, 2, value, sizeof value));
    Netvane_CloseConnection(s);
    EXPECT_EQ(0, strncmp(value, "NTLM TlRMTVNTUAAD", 17));
    uint8_t message[1000];
    int length = Base64Decode(value + 5, message, sizeof message);
    // Ensures that bytes 44 and 45, read next, lie inside the decoded message.
    ASSERT_GT(length, 64);
    // The workstation length is a little-endian 16-bit field at offset 44 of a type 3 message;
    // bytes 14 and 0 give 14.
    int workstationLength = message[44] | message[45] << 8;
    EXPECT_GT(workstationLength, 0);
}

}  // namespace

// The request export against real proxies and a real origin on loopback.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlib/http_peers_test_support.h"
#include "netlib/loopback_peer_win32.h"
#include "netlib/netvane.h"

namespace {

// The proxy setting outlives a single request, so each test has to hand it back cleared. The
// destructor body runs before winsock_ is destroyed, so the reset still happens inside the Winsock
// session.
class HttpPeers : public ::testing::Test {
protected:
    ~HttpPeers() override { Netvane_SetProxyConfig(nullptr); }
    WINSOCK_SESSION winsock_;
};

struct RESULT {
    int32_t code;
    NETVANE_HTTP_HEADER header;
    std::string body;
};

// The buffer is filled with 'Z' and read back up to the first NUL, so the terminator has to come
// from the export.
RESULT GetFromOrigin(const char* path) {
    RESULT r;
    std::vector<char> body(4096, 'Z');
    // The target is the absolute URL, the form a proxy needs to find the origin. The same string
    // also decides the route.
    const std::string url = "http://127.0.0.1:" + std::to_string(httppeers::kOriginPort) + path;
    r.code = Netvane_HttpGetRequest("127.0.0.1", httppeers::kOriginPort, url.c_str(), nullptr, 5,
                                    &r.header, body.data(), static_cast<int32_t>(body.size()),
                                    NETVANE_BODY_TO_BUFFER);
    r.body = body.data();
    return r;
}

void UseProxy(int32_t port, const char* user, const char* password = httppeers::kPassword) {
    NETVANE_PROXY_CONFIG config = {};
    config.ProxyMode = 1;
    config.ProxyHost = "127.0.0.1";
    config.ProxyPort = static_cast<uint32_t>(port);
    config.ProxyUser = user;
    config.ProxyPassword = password;
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_EQ(0, Netvane_SetProxyConfig(&config));
}

TEST_F(HttpPeers, EveryProxySchemeLetsTheRequestThrough) {
    const struct {
        const char* name;
        int32_t port;
        const char* user;
    } proxies[] = {
        {"squid Basic", httppeers::kSquidBasicPort, httppeers::kUser},
        {"squid Digest", httppeers::kSquidDigestPort, httppeers::kUser},
        {"squid NTLM", httppeers::kSquidNtlmPort, "CORP\\plinmark"},
        {"tinyproxy Basic", httppeers::kTinyproxyPort, httppeers::kUser},
    };
    // The name goes into each message, because the loop would otherwise not show which proxy
    // failed.
    for (const auto& proxy : proxies) {
        UseProxy(proxy.port, proxy.user);
        RESULT r = GetFromOrigin("/hello");
        EXPECT_EQ(0, r.code) << proxy.name;
        EXPECT_EQ(200, r.header.Status) << proxy.name << ": " << r.header.StatusLine;
        EXPECT_EQ("hello from the origin", r.body) << proxy.name;
    }
}

// The first 407 brings one repetition with credentials. The second is not answered again, so it
// comes back as an ordinary response with code 0.
TEST_F(HttpPeers, WrongPasswordEndsWithTheProxysSecond407) {
    UseProxy(httppeers::kSquidBasicPort, httppeers::kUser, "not-the-password");
    RESULT r = GetFromOrigin("/hello");
    EXPECT_EQ(0, r.code);
    EXPECT_EQ(407, r.header.Status);
}

// An origin that answers 407 gets no credentials, with no proxy configured
// and with a script that answers DIRECT.
TEST_F(HttpPeers, DirectOriginAskingForProxyCredentialsGetsNone) {
    const std::string script =
        "http://127.0.0.1:" + std::to_string(httppeers::kOriginPort) + "/direct.pac";
    for (uint32_t mode : {0u, 2u}) {
        NETVANE_PROXY_CONFIG config = {};
        config.ProxyMode = mode;
        config.AutoConfigUrl = script.c_str();
        // Credentials are configured in both passes, so the origin's "no credentials" shows they
        // were held back, not that there were none to send.
        config.ProxyUser = httppeers::kUser;
        config.ProxyPassword = httppeers::kPassword;
        ASSERT_EQ(0, Netvane_SetProxyConfig(&config));
        RESULT r = GetFromOrigin("/proxy-auth");
        EXPECT_EQ(0, r.code) << mode;
        EXPECT_EQ(407, r.header.Status) << mode;
        EXPECT_EQ("no credentials", r.body) << mode;
    }
}

}  // namespace

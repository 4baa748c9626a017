// NTLM through proxies that send the type 2 messages of a large domain and
// verify the NTLMv2 answer (scripts/peers.d/ntlm.sh starts them).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlib/loopback_peer_win32.h"
#include "netlib/netvane.h"

namespace {

constexpr const char* kUser = "CORP\\plinmark";
constexpr const char* kPassword = "peer-secret";

class NtlmProxy : public ::testing::Test {
protected:
    ~NtlmProxy() override { Netvane_SetProxyConfig(nullptr); }
    WINSOCK_SESSION winsock_;
};

TEST_F(NtlmProxy, LargeChallengesWithTargetInformationAreAnswered) {
    const struct {
        int32_t port;
        int32_t type2Size;
        const char* password;
        int32_t status;
        const char* body;
    } cases[] = {
        {2801, 348, kPassword, 200, "ntlm verified"},
        {2802, 1000, kPassword, 200, "ntlm verified"},
        {2802, 1000, "not-the-password", 407, "NTProofStr does not match"},
    };
    for (const auto& c : cases) {
        NETVANE_PROXY_CONFIG config = {};
        config.ProxyMode = 1;
        config.ProxyHost = "127.0.0.1";
        config.ProxyPort = static_cast<uint32_t>(c.port);
        config.ProxyUser = kUser;
        config.ProxyPassword = c.password;
        ASSERT_EQ(0, Netvane_SetProxyConfig(&config));
        NETVANE_HTTP_HEADER header;
        std::vector<char> body(256, 'Z');
        EXPECT_EQ(Netvane_HttpGetRequest("origin.example", 80, "http://origin.example/page",
                                         nullptr, 5, &header, body.data(),
                                         static_cast<int32_t>(body.size()),
                                         NETVANE_BODY_TO_BUFFER),
                  0)
            << c.type2Size;
        EXPECT_EQ(header.Status, c.status) << c.type2Size << ": " << header.StatusLine;
        EXPECT_EQ(std::string(body.data()), c.body) << c.type2Size;
    }
}

}  // namespace

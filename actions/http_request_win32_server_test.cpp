// HTTP-REQUEST against the real origin on loopback.
#include <gtest/gtest.h>

#include <string>

#include "actions/action_test_support.h"
#include "actions/http_request.h"
#include "engine/run_context.h"
#include "netlib/http_peers_test_support.h"
#include "netlib/loopback_peer_win32.h"
#include "netlib/netvane.h"

namespace {

const std::string kOrigin = "127.0.0.1:" + std::to_string(httppeers::kOriginPort);

struct RESULT {
    int result;
    std::string content;
    bool reported407;
};

RESULT Fetch(const std::string& url) {
    actiontest::REPORT_LOG owner;
    ACTION_HTTP_REQUEST action(&owner);
    RUN_CONTEXT context;
    action.SetAttributeText(HttpAttrUrl, url.c_str());
    action.SetAttributeText(HttpAttrTimeout, "5");
    action.Execute(&context);
    actiontest::WaitForEnd(&action);
    char text[200] = "";
    context.GetVariableText("HttpContent", text, sizeof text);
    RESULT r = {context.ResultCode(), text, false};
    for (const actiontest::REPORT& report : owner.Reports()) {
        if (report.level == 3 && report.key.find(" 407 ") != std::string::npos) r.reported407 = true;
    }
    return r;
}

class HttpRequestPeers : public ::testing::Test {
protected:
    ~HttpRequestPeers() override { Netvane_SetProxyConfig(nullptr); }
    WINSOCK_SESSION winsock_;
};

TEST_F(HttpRequestPeers, BodyFromTheOrigin) {
    RESULT r = Fetch(kOrigin + "/hello");
    EXPECT_EQ(ResultOk, r.result);
    EXPECT_EQ("hello from the origin", r.content);
}

// The origin answers 200 once proxy credentials reach it: the run must end
// with its 407 instead, even with credentials stored in the process. (The
// action requests a path, which a script lookup cannot take, so only the
// library's own tests go through a script that answers DIRECT.)
TEST_F(HttpRequestPeers, OriginAskingForProxyCredentialsGetsNone) {
    NETVANE_PROXY_CONFIG config = {};
    config.ProxyMode = 0;
    config.ProxyUser = httppeers::kUser;
    config.ProxyPassword = httppeers::kPassword;
    ASSERT_EQ(0, Netvane_SetProxyConfig(&config));
    RESULT r = Fetch(kOrigin + "/proxy-auth");
    EXPECT_EQ(ResultError, r.result);
    EXPECT_TRUE(r.reported407);
}

}  // namespace

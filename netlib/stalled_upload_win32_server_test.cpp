// The library's uploads against native peers that stop reading, read a
// byte a second or reset: each ends within its time-out with the reason.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "netlib/loopback_peer_win32.h"
#include "netlib/netvane.h"
#include "netlib/stall_peers_test_support.h"
#include "tests/support/test_support.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int32_t kTimeout = 4;

struct CASE {
    const char* name;
    int port;
    int32_t code;
};

class StalledUpload : public ::testing::Test {
protected:
    void SetUp() override { upload_ = stallpeers::WriteLargeUpload(dir_); }
    // A stall costs the time-out, no more: the peer's side is never waited
    // for again once a send has failed.
    static void ExpectEndsInTime(Clock::duration took, const char* name) {
        EXPECT_LT(took, std::chrono::seconds(kTimeout + 2)) << name;
    }

    WINSOCK_SESSION winsock_;
    testsupport::TempDir dir_;
    std::string upload_;
};

TEST_F(StalledUpload, MailWithAttachmentEndsWithTheSendsCode) {
    const CASE cases[] = {
        {"stops reading", stallpeers::kSmtpStopsReading, WSAETIMEDOUT},
        {"a byte a second", stallpeers::kSmtpByteASecond, WSAETIMEDOUT},
        {"resets", stallpeers::kSmtpResets, WSAECONNRESET},
    };
    for (const CASE& c : cases) {
        char reply[200] = "";
        const Clock::time_point start = Clock::now();
        const int32_t code = Netvane_SendMailViaSMTP(
            "127.0.0.1", c.port, "", "", "from@mail.test", "to@mail.test", "stalled", "body\r\n",
            upload_.c_str(), kTimeout, reply, sizeof reply);
        ExpectEndsInTime(Clock::now() - start, c.name);
        EXPECT_EQ(code, c.code) << c.name << " " << reply;
    }
}

TEST_F(StalledUpload, PostOfAFileEndsWithTheSendsCode) {
    const CASE cases[] = {
        {"stops reading", stallpeers::kHttpStopsReading, WSAETIMEDOUT},
        {"a byte a second", stallpeers::kHttpByteASecond, WSAETIMEDOUT},
        {"resets", stallpeers::kHttpResets, WSAECONNRESET},
    };
    for (const CASE& c : cases) {
        NETVANE_HTTP_HEADER header = {};
        std::vector<char> body(4096, 'Z');
        const Clock::time_point start = Clock::now();
        const int32_t code = Netvane_HttpPostRequest(
            "127.0.0.1", c.port, "/upload", kTimeout, &header, upload_.c_str(), body.data(),
            static_cast<int32_t>(body.size()), NETVANE_POST_DATA_FILE | NETVANE_BODY_TO_BUFFER);
        ExpectEndsInTime(Clock::now() - start, c.name);
        EXPECT_EQ(code, c.code) << c.name;
    }
}

}  // namespace

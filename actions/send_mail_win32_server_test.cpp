// SEND-MAIL against aiosmtpd.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include <windows.h>

#include "actions/action_test_support.h"
#include "actions/mail_test_support_win32.h"
#include "actions/send_mail.h"
#include "engine/run_context.h"
#include "netlib/smtp_peers_test_support.h"
#include "netlib/stall_peers_test_support.h"

namespace {

// The owner is declared before the action, so it is constructed first and destroyed last, and the
// pointer given to the action stays valid for the action's whole life.
struct RUN {
    actiontest::REPORT_LOG owner;
    ACTION_SEND_MAIL action{&owner};
    RUN_CONTEXT context;

    RUN(int port, const char* user, const char* password) {
        // The second body line is a single dot, which ends a message in SMTP. Sent undoubled, it
        // would cut the mail there and leave "last" to be read as a command.
        std::string element = "<SEND-MAIL><Server>127.0.0.1</Server><Port>" + std::to_string(port) +
                              "</Port><Timeout>5</Timeout><Subject>send mail</Subject><Body>first\n.\nlast</Body>"
                              "<CreateVars>1</CreateVars><RECIPIENTS><RECIP Address=\"ann@mail.test\" "
                              "Name=\"Ann\"/><RECIP Address=\"bob@mail.test\"/></RECIPIENTS></SEND-MAIL>";
        EXPECT_TRUE(actiontest::LoadObject(&action, element));
        action.SetAttributeText(SendMailAttrSender, "Peer Test <from@mail.test>");
        action.SetAttributeText(SendMailAttrUserId, user);
        // The password attribute is set from the text GetPasswordAttribute produces, not from the
        // plain password.
        char scrambled[100];
        GetPasswordAttribute(password, scrambled, sizeof scrambled);
        action.SetAttributeText(SendMailAttrPassword, scrambled);
    }
    int32_t Long(const char* name) {
        char text[40];
        context.GetVariableText(name, text, sizeof text);
        return ToLong(text);
    }
};

// aiosmtpd offers AUTH only after EHLO; with a wrong password it refuses the
// login, and without credentials the plain server takes the mail.
TEST(SendMailServer, LoginWithAuthPlainAndWithout) {
    // A null refusedStep stands for a delivered mail: no refusal report and both recipients
    // counted. Otherwise it is the step the single report must name.
    struct CASE {
        int port;
        const char* user;
        const char* password;
        int32_t result;
        int32_t response;
        const char* refusedStep;
    } cases[] = {
        {mailpeers::kSmtpAuthPort, mailpeers::kSmtpUser, mailpeers::kSmtpPassword, ResultOk, 250, nullptr},
        {mailpeers::kSmtpAuthPort, mailpeers::kSmtpUser, "wrong", ResultError, 535, "AUTH"},
        {mailpeers::kSmtpPort, "", "", ResultOk, 250, nullptr},
    };
    for (const CASE& c : cases) {
        // Each case gets its own RUN, so reports and variables of one login cannot satisfy the
        // checks of the next.
        RUN run(c.port, c.user, c.password);
        run.action.Execute(&run.context);
        EXPECT_EQ(actiontest::WaitForEnd(&run.action), PollEnd);
        EXPECT_EQ(run.context.ResultCode(), c.result) << c.port << " " << c.password;
        EXPECT_EQ(run.Long("ServerResponse"), c.response) << c.port << " " << c.password;
        std::vector<actiontest::REPORT> refused = run.owner.WithKey("MailServerResponse");
        if (c.refusedStep == nullptr) {
            // The streamed text is evaluated only when the check fails, so refused[0] is read only
            // if a report exists.
            EXPECT_TRUE(refused.empty()) << c.port << " " << refused[0].inserts[0];
            EXPECT_EQ(run.Long("SuccRecipients"), 2);
        } else {
            // This has to stop the test, because the next line indexes the first report.
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_EQ(refused[0].inserts[1], c.refusedStep);
        }
    }
}

using Clock = std::chrono::steady_clock;

// A peer that stalls or breaks the upload of a large attachment: the run
// ends within its Timeout and 2 s as one failed send, never as success.
TEST(SendMailServer, StalledUploadEndsWithinItsTimeoutAsOneFailedSend) {
    testsupport::TempDir dir;
    const std::string upload = stallpeers::WriteLargeUpload(dir);
    const struct {
        const char* name;
        int port;
    } cases[] = {
        {"stops reading", stallpeers::kSmtpStopsReading},
        {"a byte a second", stallpeers::kSmtpByteASecond},
        {"resets", stallpeers::kSmtpResets},
    };
    for (const auto& c : cases) {
        pooltest::ReportLog messages;
        RUN run(c.port, "", "");
        run.action.SetAttributeText(SendMailAttrTimeout, "10");
        run.action.SetAttributeText(SendMailAttrAttachment, upload.c_str());
        const Clock::time_point start = Clock::now();
        run.action.Execute(&run.context);
        EXPECT_EQ(actiontest::WaitForEnd(&run.action), PollEnd) << c.name;
        EXPECT_LT(Clock::now() - start, std::chrono::seconds(12)) << c.name;
        EXPECT_EQ(run.context.ResultCode(), ResultError) << c.name;
        EXPECT_EQ(mailtest::MessageKeys(messages), std::vector<std::string>{"SendFailed"}) << c.name;
        EXPECT_EQ(run.Long("ServerResponse"), 0) << c.name;
        EXPECT_TRUE(run.owner.WithKey("StatsMail").size() == 1u) << c.name;
    }
}

// After a refused DATA the peer sends without end: the drain before the
// close gives it 2 s at most, and the refusal is what the run reports.
TEST(SendMailServer, DrainAfterARefusalEndsAgainstAnEndlessStream) {
    RUN run(stallpeers::kSmtpRefusesThenStreams, "", "");
    const Clock::time_point start = Clock::now();
    run.action.Execute(&run.context);
    EXPECT_EQ(actiontest::WaitForEnd(&run.action), PollEnd);
    EXPECT_LT(Clock::now() - start, std::chrono::seconds(4));
    EXPECT_EQ(run.context.ResultCode(), ResultError);
    EXPECT_EQ(run.Long("ServerResponse"), 554);
    std::vector<actiontest::REPORT> refused = run.owner.WithKey("MailServerResponse");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0].inserts[1], "DATA");
}

// A port whose listen queue is full (scripts/peers.d/stuck.sh): the peer
// never answers the connect.
constexpr int kFullQueuePort = 2703;

// The connect to a peer that never answers ends at the Timeout with the
// failure reported, and at once without a report when the run is stopped.
TEST(SendMailServer, ConnectThatIsNeverAnsweredEndsAtItsTimeoutOrItsStop) {
    const struct {
        const char* name;
        bool stop;
        std::chrono::milliseconds within;
        std::vector<std::string> messages;
    } cases[] = {
        {"time-out", false, std::chrono::milliseconds(3500), {"ConnectFailed"}},
        {"stop", true, std::chrono::milliseconds(1000), {}},
    };
    for (const auto& c : cases) {
        pooltest::ReportLog messages;
        RUN run(kFullQueuePort, "", "");
        run.action.SetAttributeText(SendMailAttrTimeout, "2");
        const Clock::time_point start = Clock::now();
        run.action.Execute(&run.context);
        if (c.stop) {
            Sleep(300);
            run.action.Kill();
        } else {
            EXPECT_EQ(actiontest::WaitForEnd(&run.action), PollEnd) << c.name;
            EXPECT_EQ(run.context.ResultCode(), ResultError) << c.name;
        }
        EXPECT_LT(Clock::now() - start, c.within) << c.name;
        EXPECT_EQ(mailtest::MessageKeys(messages), c.messages) << c.name;
    }
}

}  // namespace

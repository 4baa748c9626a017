/*
 * Checks the status record's rules without a service control manager. A recording sender keeps
 * each record it is handed and answers with a chosen error code, while a recording report sink
 * collects the message keys. The fixture installs both around every test, because record, sender
 * and sink are shared by the whole process.
 */
#include "engine/service_status.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/report.h"

namespace {

std::vector<SERVICE_STATUS_RECORD> g_sent;
// What the fake sender answers: 0 accepts the report, any other value plays a system error code.
int32_t g_refuseWith = 0;
std::vector<std::string> g_reports;

int32_t Record(const SERVICE_STATUS_RECORD& record) {
    g_sent.push_back(record);
    return g_refuseWith;
}

int Level() { return 4; }
void Write(int, const char*, const char* key, const char*, const char* const*) {
    g_reports.push_back(key);
}
const REPORT_SINK kRecorder = {Level, Write};

class ServiceStatus : public ::testing::Test {
protected:
    void SetUp() override {
        // Resets the record only, state and check point; the sender is a separate global and is
        // set below.
        ResetServiceStatus();
        g_sent.clear();
        g_reports.clear();
        g_refuseWith = 0;
        SetServiceStatusSender(Record);
        SetReportSink(&kRecorder);
    }
    void TearDown() override {
        // The sender and sink point into this file, so they are taken out again for tests that
        // follow in the same process.
        SetServiceStatusSender(nullptr);
        SetReportSink(nullptr);
    }
};

}  // namespace

// The steps form one running sequence, so each expected check point depends on the row before.
// Pause pending, paused, paused, continue pending count 1, 2, 3, 4; running sets 0, and the stop
// pending after it starts again at 1.
TEST_F(ServiceStatus, CheckPointCountsOnExceptInRunningAndStopped) {
    struct Step {
        int32_t state, exitCode, hint;
        int32_t checkPoint;
    };
    const Step steps[] = {
        {2, 0, 3000, 1}, {2, 0, 0, 2},    {4, 0, 0, 0}, {4, 0, 0, 0}, {6, 0, 3000, 1},
        {7, 0, 0, 2},    {7, 0, 0, 3},    {5, 0, 3000, 4}, {4, 0, 0, 0}, {3, 0, 3000, 1},
        {1, 1064, 0, 0},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(ReportServiceStatus(s.state, s.exitCode, s.hint), 1);
        const SERVICE_STATUS_RECORD& r = g_sent.back();
        EXPECT_EQ(r.serviceType, 16);
        EXPECT_EQ(r.currentState, s.state);
        EXPECT_EQ(r.controlsAccepted, 7);
        EXPECT_EQ(r.win32ExitCode, s.exitCode);
        EXPECT_EQ(r.serviceExitCode, 0);
        EXPECT_EQ(r.checkPoint, s.checkPoint) << "state " << s.state;
        EXPECT_EQ(r.waitHint, s.hint);
    }
    EXPECT_TRUE(g_reports.empty());
}

TEST_F(ServiceStatus, InterrogateReReportsTheCurrentStateWithHintZero) {
    ReportServiceStatus(ServiceRunning, 0, 0);
    ReportCurrentServiceStatus();
    EXPECT_EQ(g_sent.back().currentState, ServiceRunning);
    EXPECT_EQ(g_sent.back().checkPoint, 0);

    ReportServiceStatus(ServicePausePending, 0, 3000);
    ReportCurrentServiceStatus();
    EXPECT_EQ(g_sent.back().currentState, ServicePausePending);
    // Interrogate counts as a report of its own: pause pending made the check point 1, repeating
    // it makes 2. In running, above, it stays 0.
    EXPECT_EQ(g_sent.back().checkPoint, 2);
    EXPECT_EQ(g_sent.back().waitHint, 0);
}

// Plays the race between loop and control handler in a fixed order on one thread.
TEST_F(ServiceStatus, OwnTransitionGivesWayToAControlThatCameFirst) {
    ReportServiceStatus(ServicePausePending, 0, 3000);
    // The loop read pause pending; a stop arrives before it reports paused.
    ReportServiceStatus(ServiceStopPending, 0, 3000);
    EXPECT_EQ(ReportServiceStatusIf(ServicePausePending, ServicePaused, 0, 0), -1);
    EXPECT_EQ(GetCurrentServiceState(), ServiceStopPending);
    // Only the two plain reports reached the sender; the conditional one gave up before sending.
    EXPECT_EQ(g_sent.size(), 2u);

    EXPECT_EQ(ReportServiceStatusIf(ServiceStopPending, ServiceStopped, 0, 0), 1);
    EXPECT_EQ(GetCurrentServiceState(), ServiceStopped);
}

// The state word is stored before the sender is called, so a refusal does not take the stop
// request back from the loop.
TEST_F(ServiceStatus, RefusedReportIsReportedAndKeepsTheNewState) {
    g_refuseWith = 6;
    EXPECT_EQ(ReportServiceStatus(ServiceStopPending, 0, 3000), 0);
    EXPECT_EQ(GetCurrentServiceState(), ServiceStopPending);
    EXPECT_EQ(GetLastServiceStatusError(), 6);
    ASSERT_EQ(g_reports.size(), 1u);
    EXPECT_EQ(g_reports[0], "SetServiceStatusFailed");
}

// This is the situation of the console run, where Ctrl+C still has to reach the loop through the
// state word.
TEST_F(ServiceStatus, WithoutASenderEveryReportCountsAsDone) {
    SetServiceStatusSender(nullptr);
    EXPECT_EQ(ReportServiceStatus(ServiceStopPending, 0, 0), 1);
    EXPECT_EQ(GetCurrentServiceState(), ServiceStopPending);
    EXPECT_TRUE(g_reports.empty());
}

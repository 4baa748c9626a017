/*
 * Tests the service wait twice: against a script of statuses with a clock that only its own sleeps
 * move, and against a real probe service with shortened pauses. Both install a seam and take it
 * out again, because it is global and the next test would otherwise run on it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "foundation/services.h"
#include "tests/support/probe_service_win32.h"

namespace {

// ---- the wait against scripted statuses ----

struct Script {
    std::vector<SERVICE_STATUS> statuses;  // answered by the queries in turn
    size_t next = 0;
    DWORD now = 0;
    std::vector<DWORD> sleeps;
};
Script g_script;

void ScriptSleep(DWORD ms) {
    g_script.sleeps.push_back(ms);
    g_script.now += ms;
}
DWORD ScriptTick() { return g_script.now; }
BOOL ScriptQuery(SC_HANDLE, SERVICE_STATUS* status) {
    if (g_script.next >= g_script.statuses.size()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    *status = g_script.statuses[g_script.next++];
    return TRUE;
}

SERVICE_STATUS Status(DWORD state, DWORD checkPoint, DWORD waitHint) {
    SERVICE_STATUS s = {};
    s.dwCurrentState = state;
    s.dwCheckPoint = checkPoint;
    s.dwWaitHint = waitHint;
    return s;
}

TEST(WaitForServiceState, ScriptedServices) {
    const SERVICE_WAIT_SEAM seam = {&ScriptSleep, &ScriptTick, &ScriptQuery};
    SetServiceWaitSeam(&seam);
    const DWORD P = SERVICE_START_PENDING, R = SERVICE_RUNNING;
    // Time-outs are judged on scripted time. In the check point case four pauses add up to 4000 ms
    // against a limit of 1500, but the first three queries each raise the check point and the
    // count begins again. The stalled case goes on at 1000, gives up at 2000 and never asks for
    // its third status.
    struct Case {
        const char* what;
        SERVICE_STATUS first;
        std::vector<SERVICE_STATUS> later;
        uint32_t timeout;
        int result;
        std::vector<DWORD> sleeps;
    } cases[] = {
        {"already there", Status(R, 0, 0), {}, 100, 1, {}},
        {"hint 0 sleeps 1000", Status(P, 1, 0), {Status(R, 0, 0)}, 5000, 1, {1000}},
        {"hint 200000 sleeps 10000, reached after the time-out", Status(P, 1, 200000), {Status(R, 0, 0)}, 5000, 1, {10000}},
        {"hint 50000 sleeps 5000", Status(P, 1, 50000), {Status(R, 0, 0)}, 5000, 1, {5000}},
        {"check points restart the time-out", Status(P, 1, 0),
         {Status(P, 2, 0), Status(P, 3, 0), Status(P, 4, 0), Status(R, 0, 0)}, 1500, 1, {1000, 1000, 1000, 1000}},
        {"stalled check point times out", Status(P, 1, 0), {Status(P, 1, 0), Status(P, 1, 0), Status(P, 1, 0)}, 1500,
         -1, {1000, 1000}},
        {"failed query", Status(P, 1, 0), {}, 5000, 0, {1000}},
    };
    for (const Case& c : cases) {
        // A fresh script also sets the clock and the query position back to 0.
        g_script = Script();
        g_script.statuses = c.later;
        SERVICE_STATUS status = c.first;
        EXPECT_EQ(WaitForServiceState(nullptr, &status, R, c.timeout), c.result) << c.what;
        EXPECT_EQ(g_script.sleeps, c.sleeps) << c.what;
    }
    // seam lives on this function's stack, so the pointer must not outlast it.
    SetServiceWaitSeam(nullptr);
}

// ---- a real service in the test prefix ----

void ShortSleep(DWORD) { Sleep(20); }
DWORD RealTick() { return GetTickCount(); }
BOOL RealQuery(SC_HANDLE service, SERVICE_STATUS* status) { return QueryServiceStatus(service, status); }

const char* kService = "PlmProbeService";

class ProbeService : public ::testing::Test {
protected:
    void SetUp() override {
        probe.reset(new testsupport::ProbeService(kService));
        // A failure here leaves SetUp early with release still null; TearDown runs all the same
        // and checks for that.
        ASSERT_EQ(probe->error(), 0u);
        release = CreateEventA(nullptr, TRUE, FALSE, "PlmProbeRelease");
        SetServiceWaitSeam(&seam);
    }
    void TearDown() override {
        SetServiceWaitSeam(nullptr);
        if (release != nullptr) {
            SetEvent(release);
            CloseHandle(release);
        }
        // Released first: the probe's stop waits for the event.
        probe.reset();
    }
    int32_t StateNow() {
        // QueryServiceState puts 0 there before it opens the service, so a failed query reads as
        // 0, not as -1.
        int32_t state = -1;
        QueryServiceState(kService, &state);
        return state;
    }
    // Real clock and queries, but pauses of 20 ms: a time-out of 300 or 400 ms then holds many
    // polls, where the usual shortest pause is 1000 ms.
    const SERVICE_WAIT_SEAM seam = {&ShortSleep, &RealTick, &RealQuery};
    std::unique_ptr<testsupport::ProbeService> probe;
    HANDLE release = nullptr;
};

TEST_F(ProbeService, StartStopAndTheirErrors) {
    EXPECT_EQ(StateNow(), SERVICE_STOPPED);
    EXPECT_EQ(StopServiceAndWait(kService, 300), ERROR_SERVICE_NOT_ACTIVE);  // 1062, no wait
    // Its start takes longer than the time-out but advances its check point.
    EXPECT_EQ(StartServiceAndWait(kService, 400), 0);
    EXPECT_EQ(StateNow(), SERVICE_RUNNING);
    EXPECT_EQ(StartServiceAndWait(kService, 400), ERROR_SERVICE_ALREADY_RUNNING);  // 1056

    // The stop stalls until released: the wait runs out.
    EXPECT_EQ(StopServiceAndWait(kService, 300), -1);
    EXPECT_EQ(StateNow(), SERVICE_STOP_PENDING);
    SetEvent(release);
    // The time-out ended only the wait, not the stop itself, so the service can still get there;
    // 250 rounds of 20 ms allow it about 5 seconds.
    for (int i = 0; i < 250 && StateNow() != SERVICE_STOPPED; ++i) Sleep(20);
    EXPECT_EQ(StateNow(), SERVICE_STOPPED);
}

TEST(Services, UnknownService) {
    // Neither 0 nor a service state, so the 0 expected below must come from the call.
    int32_t state = 9;
    EXPECT_EQ(QueryServiceState("PlmNoSuchService", &state), static_cast<uint32_t>(ERROR_SERVICE_DOES_NOT_EXIST));
    EXPECT_EQ(state, 0);
    EXPECT_EQ(StartServiceAndWait("PlmNoSuchService", 100), ERROR_SERVICE_DOES_NOT_EXIST);
    EXPECT_EQ(StopServiceAndWait("PlmNoSuchService", 100), ERROR_SERVICE_DOES_NOT_EXIST);
}

}  // namespace

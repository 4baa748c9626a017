/*
 * Drives the service action against a probe service whose stop is held by an event, so that
 * time-outs and kills can be provoked at will. The fixture installs the probe and puts its own
 * sleep into the service waits; RunMode then loads an object from XML, executes it, waits for its
 * end and returns the reported state name. The tests without the fixture cover the time-out
 * arithmetic, the state names and the XML form, and need no service.
 */
#include "actions/service_control.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "foundation/services.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_element.h"
#include "tests/support/probe_service_win32.h"

using actiontest::REPORT;
using actiontest::REPORT_LOG;

namespace {

// A negative length means that the variable is missing; the text given then is no state name, so
// the comparison in RunMode fails.
std::string OutputText(RUN_CONTEXT& context, const char* name) {
    char text[100];
    return context.GetVariableText(name, text, sizeof text) < 0 ? "(none)" : text;
}

// Sleeps 20 ms whatever delay is asked for. The clock and the query stay real, so time-outs are
// still measured in true time.
void ShortSleep(DWORD) { Sleep(20); }
DWORD RealTick() { return GetTickCount(); }
BOOL RealQuery(SC_HANDLE service, SERVICE_STATUS* status) { return QueryServiceStatus(service, status); }

const char* kService = "PlmActionsProbe";

// The probe installed as a test service of this prefix: it starts in steps
// and holds its stop until the event is set.
class ServiceControl : public ::testing::Test {
protected:
    void SetUp() override {
        probe.reset(new testsupport::ProbeService(kService));
        ASSERT_EQ(probe->error(), 0u);
        // Manual reset: once a test has set the event it stays set, and later stops are no longer
        // held.
        release = CreateEventA(nullptr, TRUE, FALSE, "PlmProbeRelease");
        SetServiceWaitSeam(&seam);
    }
    void TearDown() override {
        SetServiceWaitSeam(nullptr);
        // TearDown also runs when SetUp gave up at the probe's error, before the event was made.
        if (release != nullptr) {
            SetEvent(release);
            CloseHandle(release);
        }
        // Released first: the probe's stop waits for the event.
        probe.reset();
    }

    // One run of an object of these attributes; the state name it gave.
    std::string RunMode(const std::string& mode, RUN_CONTEXT* context, const std::string& name = kService,
                        const std::string& timeout = "<TimeoutTime>1</TimeoutTime>") {
        // Cleared for each run, so that the tests count the reports of their latest run only.
        log.Clear();
        action.reset(new ACTION_SERVICE_CONTROL(&log));
        if (!actiontest::LoadObject(action.get(), "<SERVICE-CONTROL Name=\"S\" Mode=\"" + mode + "\"><ServiceName>" +
                                                      name + "</ServiceName><DisplayName>Probe</DisplayName>" +
                                                      timeout + "</SERVICE-CONTROL>")) {
            // The answers in brackets are no state names: the caller's comparison fails and shows
            // which stage went wrong.
            return "(not loaded)";
        }
        action->Execute(context);
        if (actiontest::WaitForEnd(action.get()) != PollEnd) return "(busy)";
        auto reports = log.WithKey("ServiceState");
        if (reports.size() != 1 || reports[0].inserts[0] != "Probe" || reports[0].level != 4) return "(no report)";
        EXPECT_EQ(OutputText(*context, "ServiceState"), reports[0].inserts[1]);
        return reports[0].inserts[1];
    }

    // SetUp hands out the address of this member, so TearDown must withdraw it before the fixture
    // goes.
    const SERVICE_WAIT_SEAM seam = {&ShortSleep, &RealTick, &RealQuery};
    std::unique_ptr<testsupport::ProbeService> probe;
    HANDLE release = nullptr;
    REPORT_LOG log;
    std::unique_ptr<ACTION_SERVICE_CONTROL> action;
};

}  // namespace

// Takes one probe through its life, each step relying on the state the one before has left:
// stopped, running, a second start that fails, a stop that times out, and a stop of a service that
// has already stopped.
TEST_F(ServiceControl, StartStatusStopAndTheirFailures) {
    RUN_CONTEXT status;
    EXPECT_EQ(RunMode("status", &status), "Stopped");
    EXPECT_EQ(status.ResultCode(), ResultOk);

    RUN_CONTEXT start;
    EXPECT_EQ(RunMode("start", &start), "Running");
    EXPECT_EQ(start.ResultCode(), ResultOk);

    RUN_CONTEXT again;
    // The mode is matched without regard to case: an unknown mode would give ResultNone and no
    // ServiceStartError.
    EXPECT_EQ(RunMode("START", &again), "Unknown");
    EXPECT_EQ(again.ResultCode(), ResultError);
    auto failed = log.WithKey("ServiceStartError");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, 3);
    EXPECT_EQ(failed[0].inserts[0], kService);
    EXPECT_FALSE(failed[0].inserts[1].empty());

    // The stop stalls until released: the wait runs out, without a failure report.
    RUN_CONTEXT stalled;
    // One second, the default unit, makes a wait of 1000 ms. ApplyMode then returns before it
    // fills in the reached state, hence Unknown although the stop is under way.
    EXPECT_EQ(RunMode("stop", &stalled), "Unknown");
    EXPECT_EQ(stalled.ResultCode(), ResultTimeout);
    EXPECT_FALSE(log.Has("ServiceStopError"));

    RUN_CONTEXT pending;
    // The time-out ended only the wait; the service itself is still stopping.
    EXPECT_EQ(RunMode("status", &pending), "StopPending");
    SetEvent(release);
    int32_t state = 0;
    // Gives the released stop up to 250 rounds of 20 ms, about five seconds. Without this the next
    // stop could meet a service that is still stopping instead of a stopped one.
    for (int i = 0; i < 250 && QueryServiceState(kService, &state) == 0 && state != SERVICE_STOPPED; ++i) Sleep(20);
    RUN_CONTEXT notRunning;
    EXPECT_EQ(RunMode("stop", &notRunning), "Unknown");
    EXPECT_EQ(notRunning.ResultCode(), ResultError);
    EXPECT_EQ(log.WithKey("ServiceStopError").size(), 1u);
}

// Shows that the stop event handed to StopServiceAndWait cuts its wait short, and that RunWorker
// then returns before it stores or reports a state.
TEST_F(ServiceControl, KillDuringAServiceWaitEndsTheWorkerWithoutForce) {
    RUN_CONTEXT start;
    ASSERT_EQ(RunMode("start", &start), "Running");
    // The stop stalls until released, and the wait would run for an hour.
    log.Clear();
    action.reset(new ACTION_SERVICE_CONTROL(&log));
    ASSERT_TRUE(actiontest::LoadObject(action.get(), std::string("<SERVICE-CONTROL Name=\"S\" Mode=\"stop\"><ServiceName>") +
                                                         kService + "</ServiceName><TimeoutTime>60</TimeoutTime>"
                                                         "<TimeoutUnit>Minutes</TimeoutUnit></SERVICE-CONTROL>"));
    RUN_CONTEXT stop;
    action->Execute(&stop);
    while (!log.Has("ThreadBegin")) Sleep(1);
    // ThreadBegin is reported before ApplyMode is called, so the pause gives the worker time to
    // get into the service wait itself.
    Sleep(50);
    // Ended by force, the worker would hold Kill for the whole stop wait.
    const DWORD begin = GetTickCount();
    action->Kill();
    EXPECT_LT(GetTickCount() - begin, THREADED_ACTION::kStopWaitMs);
    EXPECT_EQ(action->Poll(), PollEnd);
    EXPECT_TRUE(log.Has("ThreadKilled"));
    EXPECT_FALSE(log.Has("ServiceState"));
    EXPECT_EQ(stop.FindVariable("ServiceState"), nullptr);
}

TEST_F(ServiceControl, NamesAreUsedAsStoredAndAnUnknownModeDoesNothing) {
    RUN_CONTEXT context;
    context.SetTextVariable("Service", kService);
    // The variable holds the probe's name, so an expanded name would find the service and answer
    // Stopped. The literal text names no service, and the query fails.
    EXPECT_EQ(RunMode("status", &context, "{Service}"), "Unknown");
    EXPECT_EQ(context.ResultCode(), ResultError);
    auto failed = log.WithKey("ServiceStatusError");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].inserts[0], "{Service}");

    // An unknown mode takes ApplyMode's default branch: no service call, no failure report, and
    // state 0, which is named Unknown. The query afterwards confirms that the probe was left
    // stopped.
    RUN_CONTEXT unknown;
    EXPECT_EQ(RunMode("pause", &unknown), "Unknown");
    EXPECT_EQ(unknown.ResultCode(), ResultNone);
    int32_t state = 0;
    EXPECT_EQ(QueryServiceState(kService, &state), 0u);
    EXPECT_EQ(state, SERVICE_STOPPED);
}

// The product is count times the unit's length: 2 minutes are 2 * 60000 = 120000 ms. 50 days would
// be 4320000000 ms, more than the 4294967295 that 32 bits hold, so the limit is expected instead;
// a negative product gives 0.
TEST(ServiceControlValues, TimeOutsInMilliseconds) {
    struct CASE {
        int32_t count;
        int32_t unit;
        uint32_t ms;
    } cases[] = {
        {10, UnitSeconds, 10000u},
        {2, UnitMinutes, 120000u},
        {3, UnitHours, 10800000u},
        {1, UnitDays, 86400000u},
        {3, UnitWeeks, 604800000u},  // weeks and longer: one week, whatever the count
        {0, UnitYears, 604800000u},
        {5, 0, 1000u},  // an unknown unit: one second
        {-5, UnitSeconds, 0u},
        {50, UnitDays, 4294967295u},  // beyond 32 bits: as long as they allow
        {INT32_MAX, UnitSeconds, 4294967295u},
    };
    for (const CASE& c : cases) EXPECT_EQ(ServiceTimeoutMs(c.count, c.unit), c.ms) << c.count << " " << c.unit;
}

TEST(ServiceControlValues, StateNames) {
    const std::vector<std::string> names = {"Unknown", "Stopped", "StartPending", "StopPending", "Running",
                                            "ContinuePending", "PausePending", "Paused", "Unknown"};
    // Goes one value past each end of the named states 1 to 7. The expected names are std::string,
    // so the text is compared and not the pointers.
    for (int32_t state = 0; state <= 8; ++state) EXPECT_EQ(ServiceStateName(state), names[state]) << state;
    EXPECT_STREQ(ServiceStateName(-1), "Unknown");
}

// Saves a loaded object and loads a second one from the result. DisplayName and TimeoutTime are
// written although the source gave neither, and the order of the children is part of what is
// checked.
TEST(ServiceControlElement, ModeIsAnXmlAttributeAndTheRestChildren) {
    REPORT_LOG log;
    ACTION_SERVICE_CONTROL original(&log);
    ASSERT_TRUE(actiontest::LoadObject(&original, "<SERVICE-CONTROL Name=\"S\" Mode=\"stop\"><ServiceName>x"
                                                  "</ServiceName><TimeoutUnit>Minutes</TimeoutUnit>"
                                                  "</SERVICE-CONTROL>"));
    XML_DOCUMENT document;
    XML_ELEMENT* root = document.RootElement();
    ASSERT_EQ(original.SaveToElement(root), 0);
    EXPECT_STREQ(root->ElementName(), "SERVICE-CONTROL");
    std::vector<std::string> children;
    for (XML_ELEMENT* c = root->FirstChild(); c != nullptr; c = c->NextSibling()) children.push_back(c->ElementName());
    EXPECT_EQ(children, (std::vector<std::string>{"PLUGS", "DisplayName", "ServiceName", "TimeoutTime", "TimeoutUnit"}));
    ACTION_SERVICE_CONTROL copy(&log);
    ASSERT_EQ(copy.LoadFromElement(root), 0);
    char text[100];
    copy.GetAttributeText(ServiceAttrMode, text, sizeof text);
    EXPECT_STREQ(text, "stop");
    copy.GetAttributeText(ServiceAttrTimeoutUnit, text, sizeof text);
    EXPECT_STREQ(text, "Minutes");
}

/*
 * Drives RunServiceWith through start-up, ticking, pausing and stopping with a host table of
 * fakes, and compares what it did with an expected list of words. The fakes, the status sender and
 * the report sink append to one global trace, so the order of effects across them can be checked.
 * Tests choose results through globals and post controls from hooks that run inside a load, a tick
 * or a sleep. The loop returns only once the state reads stopped, so a test has to bring about a
 * stop or a failure, or Run never comes back.
 */
#include "engine/run_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/report.h"
#include "engine/service_status.h"
#include "foundation/strings.h"

// The header only forward-declares this type and the loop merely passes the pointer on, so a local
// definition is enough to have an object to point at.
struct TASK_POOL_SET {
    int freed;
};

namespace {

// Everything the loop did, in order, as short words.
std::vector<std::string> g_trace;
std::map<std::string, int32_t> g_settings;
std::string g_fileList;
bool g_setFails;
int g_loadResult, g_startResult;
std::vector<int> g_ticks;  // results of the next ticks; 0 once used up
size_t g_tickIndex;
// Hooks may capture locals of a test by reference; SetUp drops them before the next run can call
// them.
std::function<void()> g_onTick, g_onLoad, g_onSleep;
// Goes up in createSet and down in freeSet, so zero after a run means that the set was given back.
int g_liveSets;
TASK_POOL_SET g_set;

void Trace(const std::string& s) { g_trace.push_back(s); }

// Traces the Win32 state number: 1 stopped, 2 start pending, 3 stop pending, 4 running, 5 continue
// pending, 6 pause pending, 7 paused. An exit code is shown only when it is not zero. Answering 0
// accepts the status.
int32_t SendStatus(const SERVICE_STATUS_RECORD& r) {
    Trace("status " + std::to_string(r.currentState) +
          (r.win32ExitCode != 0 ? " exit " + std::to_string(r.win32ExitCode) : ""));
    return 0;
}

// The names of g_fileList that fit whole, separated by line feeds.
void ListNamesInto(char* out, int capacity) {
    out[0] = '\0';
    const char* cursor = g_fileList.c_str();
    char name[300];
    while (NextToken(&cursor, '\n', name, sizeof name)) {
        int used = static_cast<int>(strlen(out));
        // The 2 leaves room for the separator and the terminator. With capacity 10, "a.vexil" fits
        // since 9 < 10; then 7 bytes are used, and for "b.vexil" 9 >= 3 skips it. The walk goes
        // on, as a shorter name may still fit.
        if (static_cast<int>(strlen(name)) + 2 >= capacity - used) continue;
        if (used > 0) AppendBounded(out, "\n", capacity);
        AppendBounded(out, name, capacity);
    }
}

int Level() { return 4; }
void WriteReportToTrace(int type, const char*, const char* key, const char*, const char* const* inserts) {
    std::string s = std::string(type == MessageInfo ? "info " : "error ") + key;
    if (inserts[0] != nullptr) s += std::string(" ") + inserts[0];
    Trace(s);
}
const REPORT_SINK kRecorder = {Level, WriteReportToTrace};

// Entries are matched to SERVICE_HOST by position, and neighbours such as fileVersion and
// taskPoolDirectory share a signature, so a swap would still compile. The two nulls at the end
// select the fixed 1000 ms and the plain sleep.
const SERVICE_HOST kHost = {
    [](int32_t ms) {
        Trace("sleep " + std::to_string(ms));
        if (g_onSleep) g_onSleep();
    },
    [](int32_t f, int32_t ms) { Trace("beep " + std::to_string(f) + " " + std::to_string(ms)); },
    [](const char* name, int32_t fallback) {
        auto it = g_settings.find(name);
        return it == g_settings.end() ? fallback : it->second;
    },
    [](int32_t language) { Trace("language " + std::to_string(language)); },
    [] { Trace("mutex"); },
    [](char* out, int capacity) { CopyBounded(out, "1.2.3", capacity); },
    [](char* out, int capacity) { CopyBounded(out, "C:\\pools", capacity); },
    [](const char*, char* out, int capacity) {
        // As the directory listing does: a name that does not fit is left out
        // but counted.
        ListNamesInto(out, capacity);
        return CountFields(g_fileList.c_str(), '\n');
    },
    [](const char* directory) { Trace(std::string("globals ") + directory); },
    []() -> TASK_POOL_SET* {
        if (g_setFails) return nullptr;
        ++g_liveSets;
        return &g_set;
    },
    [](TASK_POOL_SET*) { --g_liveSets; },
    [](TASK_POOL_SET*, const char*, const char* list) {
        Trace(std::string("load ") + list);
        if (g_onLoad) g_onLoad();
        return g_loadResult;
    },
    [](TASK_POOL_SET*) { return g_startResult; },
    [](TASK_POOL_SET*) {
        int n = g_tickIndex < g_ticks.size() ? g_ticks[g_tickIndex] : 0;
        // Counted before the hook runs, so a hook that sees 3 is inside the third tick.
        ++g_tickIndex;
        Trace("tick " + std::to_string(n));
        // Runs after the trace entry, so a control posted here shows up behind its "tick" line.
        if (g_onTick) g_onTick();
        return n;
    },
    [](TASK_POOL_SET*) { Trace("stop pools"); },
    nullptr,
    nullptr,
};

// A control as the service control handler gives it.
void Control(int32_t pending) { ReportServiceStatus(pending, 0, 3000); }

class RunServiceLoop : public ::testing::Test {
protected:
    // Table tests call this again for each case, so it has to reset every global a case can
    // change.
    void SetUp() override {
        ResetServiceStatus();
        g_trace.clear();
        g_settings.clear();
        g_fileList = "a.vexil\nb.vexil";
        g_setFails = false;
        g_loadResult = g_startResult = 0;
        g_ticks.clear();
        g_tickIndex = 0;
        g_onTick = g_onLoad = g_onSleep = nullptr;
        g_liveSets = 0;
        SetServiceStatusSender(SendStatus);
        SetReportSink(&kRecorder);
    }
    void TearDown() override {
        SetServiceStatusSender(nullptr);
        SetReportSink(nullptr);
        EXPECT_EQ(g_liveSets, 0);
    }
    // Runs the loop and answers its trace.
    std::vector<std::string> Run() {
        RunServiceWith(kHost);
        return g_trace;
    }
};

using Trace_ = std::vector<std::string>;

// What the loop did after loading the pools.
Trace_ AfterLoad(const Trace_& trace) {
    for (size_t i = 0; i < trace.size(); ++i) {
        if (trace[i].rfind("load ", 0) == 0) return Trace_(trace.begin() + i + 1, trace.end());
    }
    return {};
}

}  // namespace

TEST_F(RunServiceLoop, StartsIdlesOneSecondPerPassAndStops) {
    g_fileList = "";
    g_settings["Beep"] = 1;
    g_settings["ServerLanguage"] = 49;
    int passes = 0;
    g_onTick = [&] {
        if (++passes == 2) Control(ServiceStopPending);
    };
    // The stop arrives during the second tick, but a pass acts on the state read at its top:
    // "status 3" is still followed by the full idle second, and the pools stop in the next pass.
    EXPECT_EQ(Run(), (Trace_{
                         "status 2", "mutex", "info ServiceStarted 1.2.3", "globals C:\\pools",
                         "error NoTasks C:\\pools", "load ", "status 4",
                         "tick 0", "sleep 1000", "beep 800 100", "language 49",
                         "tick 0", "status 3", "sleep 1000", "beep 800 100", "language 49",
                         "stop pools", "info ServiceStopped 1.2.3", "status 1",
                     }));
}

TEST_F(RunServiceLoop, ProgressMeansNoSleepAndSettingsAreReadOnlyWhenIdle) {
    g_ticks = {2, 1, 0};
    g_onTick = [] {
        if (g_tickIndex == 3) Control(ServiceStopPending);
    };
    EXPECT_EQ(AfterLoad(Run()), (Trace_{"status 4", "tick 2", "tick 1", "tick 0", "status 3", "sleep 1000", "language 40",
                            "stop pools", "info ServiceStopped 1.2.3", "status 1"}));
}

TEST_F(RunServiceLoop, PauseWithinOnePassAndContinueAfterThePausedSleep) {
    int ticks = 0;
    g_onTick = [&] {
        ++ticks;
        if (ticks == 1) Control(ServicePausePending);
        if (ticks == 2) Control(ServiceStopPending);
    };
    // The idle sleep of the first pass calls this too, while the pause is still pending; the check
    // keeps the continue for the 5000 ms sleep.
    g_onSleep = [] {
        if (GetCurrentServiceState() == ServicePaused) Control(ServiceContinuePending);
    };
    EXPECT_EQ(AfterLoad(Run()), (Trace_{"status 4", "tick 0", "status 6", "sleep 1000", "language 40", "status 7",
                            "sleep 5000", "status 5", "status 4", "tick 0", "status 3",
                            "sleep 1000", "language 40", "stop pools",
                            "info ServiceStopped 1.2.3", "status 1"}));
}

TEST_F(RunServiceLoop, ControlsDuringStartUpAreActedOn) {
    struct Case {
        int32_t control;
        Trace_ after;  // what follows the load
    };
    // No "status 4" appears in either case: running is reported only if the state is still start
    // pending, so the control survives the start-up.
    const Case cases[] = {
        {ServiceStopPending, {"status 3", "stop pools", "info ServiceStopped 1.2.3", "status 1"}},
        {ServicePausePending, {"status 6", "status 7", "sleep 5000", "status 3", "stop pools",
                               "info ServiceStopped 1.2.3", "status 1"}},
    };
    for (const Case& c : cases) {
        SetUp();
        g_onLoad = [&] { Control(c.control); };
        g_onSleep = [] { Control(ServiceStopPending); };
        EXPECT_EQ(AfterLoad(Run()), c.after) << c.control;
    }
}

TEST_F(RunServiceLoop, FailuresStopWithAnErrorCodeAndAReport) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        Trace_ tail;
    };
    const Case cases[] = {
        {"set", [] { g_setFails = true; }, {"error AllocMemory", "status 1 exit 8"}},
        {"load", [] { g_loadResult = -1; }, {"error ReadTaskpool C:\\pools", "status 1 exit 8"}},
        {"start", [] { g_startResult = -1; },
         {"error StartTaskpool C:\\pools", "status 1 exit 1064"}},
        {"tick", [] { g_ticks = {1, -1}; }, {"tick 1", "tick -1", "status 1 exit 8"}},
    };
    for (const Case& c : cases) {
        SetUp();
        c.arrange();
        Trace_ trace = Run();
        ASSERT_GE(trace.size(), c.tail.size()) << c.what;
        Trace_ tail(trace.end() - c.tail.size(), trace.end());
        EXPECT_EQ(tail, c.tail) << c.what;
        for (const std::string& s : trace) EXPECT_NE(s, "info ServiceStopped 1.2.3") << c.what;
        // A failed tick leaves the set unfreed because workers may still use it, so the count is
        // cleared by hand or TearDown would fail.
        if (std::string(c.what) == "tick") g_liveSets = 0;  // left to the process's end
    }
}

TEST_F(RunServiceLoop, RefusedStartPendingStopsWithTheSystemsError) {
    // Error 6 on the first report ends the start-up before the mutex or a set is created, and is
    // passed on as the exit code in place of 1064.
    SetServiceStatusSender([](const SERVICE_STATUS_RECORD& r) -> int32_t {
        Trace("status " + std::to_string(r.currentState) + " exit " + std::to_string(r.win32ExitCode));
        return r.currentState == ServiceStartPending ? 6 : 0;
    });
    EXPECT_EQ(Run(), (Trace_{"status 2 exit 0", "error SetServiceStatusFailed", "status 1 exit 6"}));
}

TEST_F(RunServiceLoop, EveryTaskPoolFileIsListedHoweverLongTheList) {
    // 600 names of 30 characters: three times what a first listing holds.
    std::string list;
    for (int i = 0; i < 600; ++i) {
        char name[40];
        FormatBounded(name, sizeof name, "pool-%04d-abcdefghijklmnop.vexil", i);
        if (!list.empty()) list += "\n";
        list += name;
    }
    // The names take 19799 bytes, more than the first 10000, so the count of 600 exceeds what was
    // listed and the second try gets 600 * 262 + 1 = 157201 bytes.
    g_fileList = list;
    g_onTick = [] { Control(ServiceStopPending); };
    const Trace_ trace = Run();
    auto load = std::find_if(trace.begin(), trace.end(), [](const std::string& s) { return s.rfind("load ", 0) == 0; });
    ASSERT_NE(load, trace.end());
    EXPECT_EQ(*load, "load " + list);
}

TEST_F(RunServiceLoop, IdleSleepEndsAtTheNextWholeSecond) {
    SERVICE_HOST host = kHost;
    host.msToNextSecond = [] { return int32_t{250}; };
    g_onTick = [] { Control(ServiceStopPending); };
    RunServiceWith(host);
    EXPECT_EQ(AfterLoad(g_trace)[1], "tick 0");
    // Index 2 is the "status 3" posted by the tick, which puts the sleep at 3.
    EXPECT_EQ(AfterLoad(g_trace)[3], "sleep 250");
}

// A worker's end cuts the idle wait short: the loop ticks at once, and the
// beep and the language wait for a wait that reached the whole second.
TEST_F(RunServiceLoop, AWorkersEndCutsTheIdleWaitShort) {
    // Static, because idleWait is a plain function pointer and its lambda can't capture a local.
    static std::vector<bool> woken;
    woken = {true, false};
    SERVICE_HOST host = kHost;
    host.msToNextSecond = [] { return int32_t{600}; };
    host.idleWait = [](int32_t ms) {
        bool w = !woken.empty() && woken.front();
        if (!woken.empty()) woken.erase(woken.begin());
        Trace("wait " + std::to_string(ms) + (w ? " woken" : ""));
        return w;
    };
    g_settings["Beep"] = 1;
    g_ticks = {0, 1, 0};
    g_onTick = [] {
        if (g_tickIndex == 3) Control(ServiceStopPending);
    };
    RunServiceWith(host);
    // The woken wait goes straight to "tick 1" without beep or language; the second wait runs out
    // and does both before the stop.
    EXPECT_EQ(AfterLoad(g_trace), (Trace_{"status 4", "tick 0", "wait 600 woken", "tick 1", "tick 0", "status 3",
                                          "wait 600", "beep 800 100", "language 40", "stop pools",
                                          "info ServiceStopped 1.2.3", "status 1"}));
}

#include "actions/threaded_action.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>

#include "actions/action_test_support.h"
#include "engine/run_context.h"

using actiontest::REPORT_LOG;
using actiontest::WaitForEnd;

namespace {

// A worker held at a gate the test opens; it writes one output when let
// through. It can also be made deaf to the stop request.
class GATED_ACTION : public THREADED_ACTION {
public:
    using THREADED_ACTION::THREADED_ACTION;

    std::atomic<bool> open{false};
    std::atomic<bool> deaf{false};
    std::atomic<bool> started{false};
    std::atomic<bool> sawStop{false};
    std::atomic<int> runs{0};

protected:
    int RunWorker() override {
        ++runs;
        started = true;
        while (!open) {
            // A plain Sleep does not watch the stop event, so with the gate shut only force ends
            // this loop.
            if (deaf) {
                Sleep(5);
                continue;
            }
            // Leaves before the context is touched, as RunWorker must once a stop has been asked
            // for.
            if (PauseUnlessStopped(5)) {
                sawStop = true;
                return PollEnd;
            }
        }
        RUN_CONTEXT* context = CurrentRunContext();
        if (StoreRunResult(context, ResultOk)) context->SetOutputLong(Qualifier(), "Run", runs);
        return PollEnd;
    }
};

// Nothing clears started again, so this vouches for the first run of an object only.
void WaitStarted(GATED_ACTION& action) {
    while (!action.started) Sleep(1);
}

// Failing starts is a process-wide switch; the destructor turns it off even when the scope is left
// early, so that later tests can start workers.
struct START_FAILURE {
    START_FAILURE() { FailWorkerStartsForTesting(true); }
    ~START_FAILURE() { FailWorkerStartsForTesting(false); }
};

}  // namespace

TEST(ThreadedAction, BusyUntilTheWorkerEndsThenTheContextIsComplete) {
    REPORT_LOG log;
    GATED_ACTION action(&log);
    action.SetAttributeByName("Qualifier", "G");
    EXPECT_EQ(action.Poll(), PollEnd);  // idle before any run

    RUN_CONTEXT first;
    action.Execute(&first);
    WaitStarted(action);
    EXPECT_EQ(action.Poll(), PollBusy);
    EXPECT_EQ(first.ResultCode(), ResultNone);
    action.open = true;
    ASSERT_EQ(WaitForEnd(&action), PollEnd);
    EXPECT_EQ(first.ResultCode(), ResultOk);
    ASSERT_NE(first.FindVariable("G.Run"), nullptr);
    EXPECT_EQ(first.FindVariable("G.Run")->LongValue(), 1);

    // The next run starts a new worker and writes into its own context only.
    RUN_CONTEXT second;
    // The gate is still open from the first run, so this worker passes straight through.
    action.Execute(&second);
    ASSERT_EQ(WaitForEnd(&action), PollEnd);
    EXPECT_EQ(second.FindVariable("G.Run")->LongValue(), 2);
    EXPECT_EQ(first.FindVariable("G.Run")->LongValue(), 1);

    EXPECT_EQ(action.Reset(), 0);
    EXPECT_EQ(action.CurrentRunContext(), nullptr);
    EXPECT_EQ(action.Poll(), PollEnd);
}

TEST(ThreadedAction, KillOfABusyObjectStopsItsWorkerAndLosesTheResults) {
    REPORT_LOG log;
    GATED_ACTION action(&log);
    RUN_CONTEXT context;
    action.Execute(&context);
    WaitStarted(action);
    // Kill returns only after waiting for the thread, so sawStop is settled when it is read below.
    action.Kill();
    // The worker ended on its own, so nothing of it was cut off.
    EXPECT_TRUE(action.sawStop);
    EXPECT_EQ(action.Poll(), PollEnd);
    EXPECT_EQ(context.ResultCode(), ResultNone);
    EXPECT_EQ(context.First(), nullptr);
    auto killed = log.WithKey("ThreadKilled");
    ASSERT_EQ(killed.size(), 1u);
    EXPECT_EQ(killed[0].level, 4);
}

// One object never had a thread, the other holds the handle of an ended one. EndWorker needs both
// a busy state and a thread before it stops anything, so neither gets as far as StopWorker.
TEST(ThreadedAction, KillOfAnIdleObjectOnlyReports) {
    REPORT_LOG log;
    GATED_ACTION never(&log);
    never.Kill();
    GATED_ACTION finished(&log);
    finished.open = true;
    RUN_CONTEXT context;
    finished.Execute(&context);
    ASSERT_EQ(WaitForEnd(&finished), PollEnd);
    finished.Kill();
    EXPECT_EQ(log.WithKey("ThreadKilled").size(), 2u);
    EXPECT_EQ(never.Poll(), PollEnd);
    EXPECT_EQ(finished.Poll(), PollEnd);
    EXPECT_EQ(never.runs, 0);
    // A finished run keeps what it wrote.
    EXPECT_EQ(context.ResultCode(), ResultOk);
}

// Takes at least the 2000 ms of kStopWaitMs, since StopWorker waits that long before it ends the
// thread by force.
TEST(ThreadedAction, AWorkerThatIgnoresTheStopIsEndedByForce) {
    REPORT_LOG log;
    GATED_ACTION action(&log);
    action.deaf = true;
    RUN_CONTEXT context;
    action.Execute(&context);
    WaitStarted(action);
    action.Kill();
    EXPECT_FALSE(action.sawStop);
    EXPECT_EQ(action.Poll(), PollEnd);
    EXPECT_EQ(context.ResultCode(), ResultNone);
}

TEST(ThreadedAction, AWorkerThatCannotStartEndsTheRunWithError) {
    REPORT_LOG log;
    GATED_ACTION action(&log);
    RUN_CONTEXT context;
    context.SetTextVariable("Kept", "1");
    {
        START_FAILURE failure;
        action.Execute(&context);
    }
    EXPECT_EQ(action.Poll(), PollEnd);
    EXPECT_EQ(context.ResultCode(), ResultError);
    // EndRunWithoutWorker sets only the result code; variables already in the context stay.
    EXPECT_NE(context.FindVariable("Kept"), nullptr);
    auto failed = log.WithKey("ThreadStartFailed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, 3);
    EXPECT_EQ(action.runs, 0);

    // The object is not stuck: its next run works.
    action.open = true;
    RUN_CONTEXT next;
    action.Execute(&next);
    EXPECT_EQ(WaitForEnd(&action), PollEnd);
    EXPECT_EQ(next.ResultCode(), ResultOk);
}

namespace {

// Once asked to stop, takes endMs to end, as a worker does that still has a
// connection to close; it marks its own end last of all.
class SLOW_TO_END_ACTION : public THREADED_ACTION {
public:
    using THREADED_ACTION::THREADED_ACTION;
    uint32_t endMs = 700;
    std::atomic<bool> started{false};
    std::atomic<bool> ended{false};

protected:
    int RunWorker() override {
        started = true;
        while (!PauseUnlessStopped(5)) {
        }
        Sleep(endMs);
        ended = true;
        return PollEnd;
    }
};

// Goes out of the object into a call that no stop can end (here: a wait on
// an event only the test sets), as a driver's connect does.
std::atomic<bool> g_outside{false};
std::atomic<bool> g_letGoSeen{false};
HANDLE g_callReturns = nullptr;

class CALLING_ACTION : public THREADED_ACTION {
public:
    using THREADED_ACTION::THREADED_ACTION;

protected:
    int RunWorker() override {
        WORKER_TIE* tie = WorkerTie();
        tie->StepOut();
        g_outside = true;
        WaitForSingleObject(g_callReturns, 10000);
        if (!tie->StepIn()) {
            g_letGoSeen = true;
            return kWorkerLetGo;
        }
        RUN_CONTEXT* context = CurrentRunContext();
        StoreRunResult(context, ResultOk);
        return PollEnd;
    }
};

}  // namespace

TEST(ThreadedAction, AStopAsksEveryWorkerFirstAndWaitsOnceForAll) {
    REPORT_LOG log;
    constexpr int kWorkers = 4;
    SLOW_TO_END_ACTION slow[kWorkers] = {SLOW_TO_END_ACTION(&log), SLOW_TO_END_ACTION(&log),
                                         SLOW_TO_END_ACTION(&log), SLOW_TO_END_ACTION(&log)};
    RUN_CONTEXT contexts[kWorkers];
    for (int i = 0; i < kWorkers; ++i) slow[i].Execute(&contexts[i]);
    for (SLOW_TO_END_ACTION& action : slow)
        while (!action.started) Sleep(1);

    const ULONGLONG start = GetTickCount64();
    {
        STOP_BATCH batch;
        for (SLOW_TO_END_ACTION& action : slow) action.Kill();
        // Asked, not yet waited for.
        for (SLOW_TO_END_ACTION& action : slow) EXPECT_FALSE(action.ended);
    }
    // One after another they would have taken 4 x 700 ms.
    EXPECT_LT(GetTickCount64() - start, 2u * 700u);
    for (SLOW_TO_END_ACTION& action : slow) {
        EXPECT_TRUE(action.ended) << "ended by force";
        EXPECT_EQ(action.Poll(), PollEnd);
    }
    EXPECT_EQ(log.WithKey("ThreadKilled").size(), static_cast<size_t>(kWorkers));
}

TEST(ThreadedAction, AfterTheSharedBoundOnlyTheDeafWorkerIsEndedByForce) {
    REPORT_LOG log;
    GATED_ACTION deaf(&log);
    deaf.deaf = true;
    SLOW_TO_END_ACTION slow(&log);
    slow.endMs = 300;
    RUN_CONTEXT first, second;
    deaf.Execute(&first);
    slow.Execute(&second);
    WaitStarted(deaf);
    while (!slow.started) Sleep(1);
    const ULONGLONG start = GetTickCount64();
    {
        STOP_BATCH batch;
        deaf.Kill();
        slow.Kill();
    }
    const ULONGLONG took = GetTickCount64() - start;
    EXPECT_GE(took, THREADED_ACTION::kStopWaitMs - 50);
    EXPECT_LT(took, 2 * THREADED_ACTION::kStopWaitMs);
    EXPECT_TRUE(slow.ended);
    EXPECT_FALSE(deaf.sawStop);
    EXPECT_EQ(first.ResultCode(), ResultNone);
}

TEST(ThreadedAction, AWorkerOutInACallIsLetGoAndTheObjectMayGoBeforeItReturns) {
    REPORT_LOG log;
    g_outside = false;
    g_letGoSeen = false;
    g_callReturns = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    ASSERT_NE(g_callReturns, nullptr);
    CALLING_ACTION* action = new CALLING_ACTION(&log);
    RUN_CONTEXT context;
    action->Execute(&context);
    while (!g_outside) Sleep(1);

    const ULONGLONG start = GetTickCount64();
    action->Kill();
    EXPECT_LT(GetTickCount64() - start, THREADED_ACTION::kStopWaitMs / 2) << "waited for a worker let go";
    EXPECT_EQ(action->Poll(), PollEnd);
    delete action;

    // Back from its call, the worker finds itself let go and leaves the
    // object and the context alone.
    SetEvent(g_callReturns);
    for (int waited = 0; !g_letGoSeen && waited < 5000; waited += 5) Sleep(5);
    EXPECT_TRUE(g_letGoSeen);
    EXPECT_EQ(context.ResultCode(), ResultNone);
    Sleep(50);  // its thread ends
    CloseHandle(g_callReturns);
    g_callReturns = nullptr;
}

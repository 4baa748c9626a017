// Records built on a worker reach the run one per PollMulti, in order, with
// a bounded number in flight, and Kill still ends a worker that waits for a
// place or sits in a call that only its own interruption ends.
#include "actions/threaded_records.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>

#include "actions/action_test_support.h"
#include "engine/run_context.h"

using actiontest::REPORT_LOG;

namespace {

// Delivers `count` records (Nr = 1, 2, ...; count < 0: without end), then
// a final record with the number delivered and OutOfData. With `stuck` it
// first sits in a call that only InterruptWorker ends.
class COUNTING_ACTION : public THREADED_RECORDS {
public:
    using THREADED_RECORDS::THREADED_RECORDS;

    std::atomic<int> count{3};
    std::atomic<int> delivered{0};
    std::atomic<bool> stuck{false};
    std::atomic<bool> interrupted{false};
    std::atomic<bool> endedOnItsOwn{false};

protected:
    int RunWorker() override {
        delivered = 0;
        while (stuck && !interrupted) Sleep(1);
        for (int nr = 1; count < 0 || nr <= count; ++nr) {
            OUTPUT_RECORD* record = NextRecord();
            if (record == nullptr) {
                endedOnItsOwn = true;
                return PollEnd;
            }
            record->SetLong(Qualifier(), "Nr", nr);
            record->SetText(Qualifier(), "Text", nr % 2 != 0 ? "odd" : "even", OriginOutside);
            record->SetResultCode(ResultOk);
            DeliverRecord();
            ++delivered;
        }
        FinalRecord()->SetLong(Qualifier(), "Nr", delivered);
        FinalRecord()->SetResultCode(ResultOutOfData);
        return PollStop;
    }
    void InterruptWorker() override { interrupted = true; }
};

int PollPastBusy(OBJECT* object) {
    int state = object->Poll();
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (state == PollBusy && std::chrono::steady_clock::now() < deadline) {
        Sleep(1);
        state = object->Poll();
    }
    return state;
}

int32_t Long(RUN_CONTEXT& context, const char* name) {
    VARIABLE* v = context.FindVariable(name);
    return v != nullptr && v->Type() == VarLong ? v->LongValue() : -999;
}

void WaitDelivered(COUNTING_ACTION& action, int n) {
    while (action.delivered < n) Sleep(1);
}

}  // namespace

TEST(ThreadedRecords, EachRecordOnePollMultiInOrderThenTheFinalRecord) {
    REPORT_LOG log;
    COUNTING_ACTION action(&log);
    action.SetAttributeByName("Qualifier", "R");
    for (int run = 0; run < 2; ++run) {
        RUN_CONTEXT context;
        action.Execute(&context);
        for (int nr = 1; nr <= 3; ++nr) {
            ASSERT_EQ(PollPastBusy(&action), PollMulti) << nr;
            EXPECT_EQ(Long(context, "R.Nr"), nr);
            char text[10] = "";
            context.GetVariableText("R.Text", text, sizeof text);
            EXPECT_STREQ(text, nr % 2 != 0 ? "odd" : "even");
            EXPECT_EQ(context.FindVariable("R.Text")->Origin(), OriginOutside);
            EXPECT_EQ(context.ResultCode(), ResultOk);
        }
        EXPECT_EQ(PollPastBusy(&action), PollStop);
        EXPECT_EQ(Long(context, "R.Nr"), 3);
        EXPECT_EQ(context.ResultCode(), ResultOutOfData);
        EXPECT_EQ(action.Poll(), PollStop);  // the end again, nothing applied twice
    }
    action.Reset();
    EXPECT_EQ(action.Poll(), PollEnd);
}

// A worker never runs further ahead than the places allow, and a run that
// ends at once delivers only its final record.
TEST(ThreadedRecords, BoundedInFlight) {
    REPORT_LOG log;
    COUNTING_ACTION action(&log);
    action.count = -1;
    RUN_CONTEXT context;
    action.Execute(&context);
    const int bound = static_cast<int>(THREADED_RECORDS::kRecordsInFlight);
    WaitDelivered(action, bound);
    Sleep(50);
    EXPECT_EQ(action.delivered, bound);
    // A full queue resumes its worker only once a batch of places is free.
    const int batch = static_cast<int>(THREADED_RECORDS::kResumeAfterFree);
    for (int i = 0; i < batch - 1; ++i) ASSERT_EQ(action.Poll(), PollMulti);
    Sleep(50);
    EXPECT_EQ(action.delivered, bound);
    ASSERT_EQ(action.Poll(), PollMulti);
    WaitDelivered(action, bound + batch);
    Sleep(50);
    EXPECT_EQ(action.delivered, bound + batch);
    action.Kill();
    EXPECT_TRUE(action.endedOnItsOwn);

    action.count = 0;
    RUN_CONTEXT empty;
    action.Execute(&empty);
    EXPECT_EQ(PollPastBusy(&action), PollStop);
    EXPECT_EQ(Long(empty, "Nr"), 0);
    EXPECT_EQ(empty.ResultCode(), ResultOutOfData);
}

// Kill ends a worker that waits for a place without force, and gives one
// stuck in a blocking call its interruption; no record reaches the run
// after Kill, and the next run starts clean.
TEST(ThreadedRecords, KillEndsTheWorkerWithinTheBound) {
    REPORT_LOG log;
    COUNTING_ACTION action(&log);
    action.count = -1;
    RUN_CONTEXT context;
    action.Execute(&context);
    WaitDelivered(action, static_cast<int>(THREADED_RECORDS::kRecordsInFlight));
    auto start = std::chrono::steady_clock::now();
    action.Kill();
    EXPECT_LT(std::chrono::steady_clock::now() - start,
              std::chrono::milliseconds(THREADED_ACTION::kStopWaitMs));
    EXPECT_TRUE(action.endedOnItsOwn);
    EXPECT_EQ(action.Poll(), PollEnd);
    EXPECT_EQ(context.FindVariable("Nr"), nullptr);
    EXPECT_EQ(log.WithKey("ThreadKilled").size(), 1u);

    action.count = 3;
    action.stuck = true;
    action.interrupted = false;
    action.endedOnItsOwn = false;
    RUN_CONTEXT stuck;
    action.Execute(&stuck);
    Sleep(20);
    action.Kill();
    EXPECT_TRUE(action.interrupted);
    EXPECT_EQ(action.Poll(), PollEnd);
    EXPECT_EQ(stuck.ResultCode(), ResultNone);

    action.stuck = false;
    action.Reset();
    RUN_CONTEXT again;
    action.Execute(&again);
    ASSERT_EQ(PollPastBusy(&action), PollMulti);
    EXPECT_EQ(Long(again, "Nr"), 1);
    action.Kill();
}

namespace {

// Counts each record its Poll hands over, as a class that paces its worker
// by the records taken does. The worker delivers each record as soon as the
// one before it is counted, so the record mostly comes while the Poll after
// a record waits briefly for the next one.
class HAND_OVER_ACTION : public THREADED_RECORDS {
public:
    using THREADED_RECORDS::THREADED_RECORDS;
    static constexpr int kRecords = 300;

    int Poll() override {
        const int state = THREADED_RECORDS::Poll();
        if (state == PollMulti) counted.fetch_add(1);
        return state;
    }

    std::atomic<int> counted{0};

protected:
    int RunWorker() override {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int nr = 1; nr <= kRecords; ++nr) {
            while (counted.load() < nr - 1) {
                if (StopRequested() || std::chrono::steady_clock::now() > deadline) return PollEnd;
                YieldProcessor();
            }
            OUTPUT_RECORD* record = NextRecord();
            if (record == nullptr) return PollEnd;
            record->SetLong(Qualifier(), "Nr", nr);
            DeliverRecord();
        }
        return PollEnd;
    }
};

}  // namespace

// A record that arrives during the brief wait is handed over once: the
// class's own Poll sees it once, as the run does.
TEST(ThreadedRecords, ARecordTakenInTheBriefWaitIsCountedOnce) {
    REPORT_LOG log;
    HAND_OVER_ACTION action(&log);
    action.SetAttributeByName("Qualifier", "R");
    RUN_CONTEXT context;
    action.Execute(&context);
    int handedOver = 0;
    int32_t lastNr = 0;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (int state = action.Poll(); state != PollEnd && std::chrono::steady_clock::now() < deadline;
         state = action.Poll()) {
        if (state != PollMulti) continue;
        ++handedOver;
        EXPECT_EQ(Long(context, "R.Nr"), lastNr + 1);
        lastNr = Long(context, "R.Nr");
    }
    EXPECT_EQ(handedOver, HAND_OVER_ACTION::kRecords);
    EXPECT_EQ(action.counted.load(), handedOver);
    action.Kill();
}

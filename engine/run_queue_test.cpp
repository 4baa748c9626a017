// The tick and the run queue with scripted objects: the road of a run from
// an event through links to its end, as the reports and tick counts show it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/flowctl_condition.h"
#include "engine/flowctl_stop.h"
#include "engine/link.h"
#include "engine/pool_test_support.h"
#include "engine/run_entry.h"
#include "engine/run_lineage.h"
#include "engine/service_status.h"
#include "engine/tick_budget.h"
#include "engine/task_pool.h"
#include "tests/support/test_support.h"

using pooltest::ReportLog;
using pooltest::SCRIPTED_ACTION;
using pooltest::SCRIPTED_EVENT;
using Lines = std::vector<std::string>;

namespace {

void Link(TASK_POOL& pool, OBJECT_PLUG* from, OBJECT_PLUG* to, int32_t active = 1) {
    OBJECT_LINK* link = new OBJECT_LINK(from, to);
    if (active == 0) link->ToggleLinkActive();
    pool.AddLink(link);
}

template <class CLASS, class... ARGS>
CLASS* Add(TASK_POOL& pool, ARGS&&... args) {
    CLASS* object = new CLASS(&pool, std::forward<ARGS>(args)...);
    pool.AddObject(object);
    return object;
}

OBJECT_PLUG* AddPlug(OBJECT* object, int32_t id, int32_t val) {
    OBJECT_PLUG* plug = new OBJECT_PLUG(PlugOut, 0, 0, id, val);
    object->AddPlug(plug);
    return plug;
}

int CountEntries(const TASK_POOL& pool) {
    int n = 0;
    for (RUN_ENTRY* e = pool.FirstEntry(); e != nullptr; e = e->Next()) ++n;
    return n;
}

struct TICK {
    int answer;
    Lines reports;
};

}  // namespace

// The event's target ends at the next tick and starts the STOP at once; the
// STOP ends the run although a link leaves it. The milestones are level 1;
// a flow-control object's start is detail.
TEST(RunQueue, EventThroughActionToStopTickByTick) {
    struct CASE {
        int level;
        std::vector<TICK> ticks;
    };
    const CASE cases[] = {
        {1, {{1, {"A: ExecBegin"}}, {2, {"A: ExecEnd Ok"}}, {1, {"S: Stop"}}, {0, {}}}},
        {4,
         {{1, {"A: ExecBegin"}},
          {2, {"A: ExecEnd Ok", "S: ExecBegin"}},
          {1, {"S: Stop"}},
          {0, {}}}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.level);
        ReportLog log(c.level);
        TASK_POOL pool;
        auto* event = Add<SCRIPTED_EVENT>(pool, "E", std::vector<int>{1});
        auto* action = Add<SCRIPTED_ACTION>(pool, "A", std::vector<int>{});
        auto* stop = Add<FLOWCTL_STOP>(pool);
        stop->SetObjectName("S");
        OBJECT_PLUG* stopPlug = AddPlug(stop, 1, -1);
        auto* after = Add<SCRIPTED_ACTION>(pool, "After", std::vector<int>{});
        Link(pool, event->FirstPlug(), action->In());
        Link(pool, action->Out(), stopPlug);
        Link(pool, stopPlug, after->In());
        ASSERT_EQ(pool.StartTaskPool(), 0);
        for (const TICK& t : c.ticks) {
            EXPECT_EQ(pool.TickTaskPool(), t.answer);
            EXPECT_EQ(log.Take(), t.reports);
        }
        EXPECT_EQ(pool.FirstEntry(), nullptr);
        EXPECT_TRUE(after->contexts.empty());
    }
}

// Events are asked in load order and share the tick's context; every link
// gives its target a copy of its own, taken when the link is followed.
TEST(RunQueue, EventsInLoadOrderAndOneContextCopyPerLink) {
    ReportLog log;
    TASK_POOL pool;
    auto* first = Add<SCRIPTED_EVENT>(pool, "E1", std::vector<int>{1});
    auto* second = Add<SCRIPTED_EVENT>(pool, "E2", std::vector<int>{1});
    auto* a = Add<SCRIPTED_ACTION>(pool, "A", std::vector<int>{PollBusy});
    auto* b = Add<SCRIPTED_ACTION>(pool, "B", std::vector<int>{PollBusy});
    auto* c = Add<SCRIPTED_ACTION>(pool, "C", std::vector<int>{PollBusy});
    Link(pool, second->FirstPlug(), c->In());
    Link(pool, first->FirstPlug(), a->In());
    Link(pool, first->FirstPlug(), b->In());
    ASSERT_EQ(pool.StartTaskPool(), 0);
    EXPECT_EQ(pool.TickTaskPool(), 3);
    EXPECT_EQ(log.Take(), (Lines{"A: ExecBegin", "B: ExecBegin", "C: ExecBegin"}));

    EXPECT_EQ(a->seen, Lines{"E1.Fired=1"});
    EXPECT_EQ(b->seen, Lines{"E1.Fired=1"});
    EXPECT_EQ(c->seen, (Lines{"E1.Fired=1, E2.Fired=1"}));
    ASSERT_NE(a->contexts[0], b->contexts[0]);
    a->contexts[0]->SetTextVariable("Mine", "a");
    char text[20];
    EXPECT_EQ(b->contexts[0]->GetVariableText("Mine", text, sizeof text), -1);
}

// The verdict belongs to each run: two runs of one condition that start in
// the same tick branch on their own result codes.
TEST(RunQueue, ConditionBranchesOnTheContextOfEachRun) {
    ReportLog log;
    TASK_POOL pool;
    auto* event = Add<SCRIPTED_EVENT>(pool, "E", std::vector<int>{1});
    auto* ok = Add<SCRIPTED_ACTION>(pool, "Ok", std::vector<int>{});
    auto* failed = Add<SCRIPTED_ACTION>(pool, "Failed", std::vector<int>{});
    failed->resultCode = ResultError;
    auto* condition = Add<FLOWCTL_CONDITION>(pool);
    condition->SetObjectName("C");
    OBJECT_PLUG* in = AddPlug(condition, 3, -1);
    OBJECT_PLUG* yes = AddPlug(condition, 1, 1);
    OBJECT_PLUG* no = AddPlug(condition, 2, 0);
    auto* onTrue = Add<SCRIPTED_ACTION>(pool, "True", std::vector<int>{});
    auto* onFalse = Add<SCRIPTED_ACTION>(pool, "False", std::vector<int>{});
    Link(pool, event->FirstPlug(), ok->In());
    Link(pool, event->FirstPlug(), failed->In());
    Link(pool, ok->Out(), in);
    Link(pool, failed->Out(), in);
    Link(pool, yes, onTrue->In());
    Link(pool, no, onFalse->In());
    ASSERT_EQ(pool.StartTaskPool(), 0);
    for (int i = 0; i < 4; ++i) pool.TickTaskPool();
    EXPECT_EQ(onTrue->contexts.size(), 1u);
    EXPECT_EQ(onFalse->contexts.size(), 1u);
    int verdicts = 0;
    for (const pooltest::REPORT& r : log.All()) {
        if (r.object != "C" || (r.key != "CondTrue" && r.key != "CondFalse")) continue;
        EXPECT_EQ(r.key, verdicts++ == 0 ? "CondTrue" : "CondFalse");
    }
    EXPECT_EQ(verdicts, 2);
}

// An object that works across ticks runs one entry at a time and its
// pending entries wait without a start test; an object that finishes at
// once starts every pending entry in the same step.
TEST(RunQueue, PendingEntriesOfOneObject) {
    struct CASE {
        bool oneAtATime;
        size_t startedInFirstTick;
    };
    for (const CASE& c : {CASE{false, 2}, CASE{true, 1}}) {
        SCOPED_TRACE(c.oneAtATime);
        ReportLog log;
        TASK_POOL pool;
        auto* event = Add<SCRIPTED_EVENT>(pool, "E", std::vector<int>{1});
        auto* w = Add<SCRIPTED_ACTION>(pool, "W", std::vector<int>{PollMulti}, c.oneAtATime);
        Link(pool, event->FirstPlug(), w->In());
        Link(pool, event->FirstPlug(), w->In());
        ASSERT_EQ(pool.StartTaskPool(), 0);
        pool.TickTaskPool();
        EXPECT_EQ(w->contexts.size(), c.startedInFirstTick);
    }
}

// While the first run delivers its records, the second run's start test is
// not made, so no record of the first is taken; the second starts in the
// walk in which the first ends. Each record is followed with its variables.
TEST(RunQueue, RecordsOfAnEarlierRunAreNotTakenByTheStartTest) {
    ReportLog log(1);
    TASK_POOL pool;
    auto* event = Add<SCRIPTED_EVENT>(pool, "E", std::vector<int>{1});
    auto* reader = Add<SCRIPTED_ACTION>(pool, "Read",
                                        std::vector<int>{PollMulti, PollMulti, PollEnd}, true);
    auto* sink = Add<SCRIPTED_ACTION>(pool, "Sink", std::vector<int>{});
    Link(pool, event->FirstPlug(), reader->In());
    Link(pool, event->FirstPlug(), reader->In());
    Link(pool, reader->Out(), sink->In());
    ASSERT_EQ(pool.StartTaskPool(), 0);
    const std::vector<TICK> ticks = {
        {1, {"Read: ExecBegin"}},
        {2, {"Read: ExecMulti", "Sink: ExecBegin"}},
        {3, {"Read: ExecMulti", "Sink: ExecEnd Ok", "Sink: ExecBegin"}},
        {4, {"Read: ExecEnd Ok", "Read: ExecBegin", "Sink: ExecEnd Ok", "Sink: ExecBegin"}},
    };
    for (const TICK& t : ticks) {
        EXPECT_EQ(pool.TickTaskPool(), t.answer);
        EXPECT_EQ(log.Take(), t.reports);
    }
    EXPECT_EQ(sink->seen,
              (Lines{"E.Fired=1, Read.Record=1", "E.Fired=1, Read.Record=2",
                     "E.Fired=1, Read.Record=2"}));
    EXPECT_EQ(reader->seen, (Lines{"E.Fired=1", "E.Fired=1"}));
}

// A busy object holds its next entry back; PollStop ends a run without
// following its links.
TEST(RunQueue, BusyHoldsBackAndPollStopFollowsNoLink) {
    ReportLog log(1);
    TASK_POOL pool;
    auto* event = Add<SCRIPTED_EVENT>(pool, "E", std::vector<int>{1});
    auto* worker = Add<SCRIPTED_ACTION>(pool, "Work", std::vector<int>{PollBusy, PollStop});
    auto* after = Add<SCRIPTED_ACTION>(pool, "After", std::vector<int>{});
    Link(pool, event->FirstPlug(), worker->In());
    Link(pool, worker->Out(), after->In());
    ASSERT_EQ(pool.StartTaskPool(), 0);
    EXPECT_EQ(pool.TickTaskPool(), 1);
    EXPECT_EQ(pool.TickTaskPool(), 0);
    EXPECT_EQ(pool.TickTaskPool(), 1);
    EXPECT_EQ(log.Take(), (Lines{"Work: ExecBegin", "Work: Stop"}));
    EXPECT_EQ(pool.FirstEntry(), nullptr);
    EXPECT_TRUE(after->contexts.empty());
}

// Runs for an inactive object would never start and pile up with every
// firing: none is queued, and that is said once. Inactive links are inert.
TEST(RunQueue, InactiveObjectsAndLinksQueueNothing) {
    ReportLog log;
    TASK_POOL pool;
    auto* event = Add<SCRIPTED_EVENT>(pool, "E", std::vector<int>{1, 2, 3});
    auto* idle = Add<SCRIPTED_ACTION>(pool, "Idle", std::vector<int>{});
    idle->SetAttributeText(ObjAttrActive, "0");
    auto* unlinked = Add<SCRIPTED_ACTION>(pool, "Unlinked", std::vector<int>{});
    Link(pool, event->FirstPlug(), idle->In());
    Link(pool, event->FirstPlug(), unlinked->In(), 0);
    ASSERT_EQ(pool.StartTaskPool(), 0);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pool.TickTaskPool(), 0);
        EXPECT_EQ(CountEntries(pool), 0);
    }
    EXPECT_EQ(log.Take(), Lines{"Idle: InactiveRunNotQueued"});
    EXPECT_EQ(log.All().size(), 0u);
    EXPECT_TRUE(unlinked->contexts.empty());
}

// A synchronous object linked to itself makes progress in every tick, so
// the main loop never idles while it runs.
TEST(RunQueue, SelfLinkedObjectProgressesEveryTick) {
    ReportLog log;
    TASK_POOL pool;
    auto* loop = Add<SCRIPTED_ACTION>(pool, "Loop", std::vector<int>{});
    Link(pool, loop->Out(), loop->In());
    ASSERT_EQ(pool.StartTaskPool(), 0);
    ASSERT_EQ(pool.EnqueueRun(loop, nullptr), 0);
    EXPECT_EQ(pool.TickTaskPool(), 1);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(pool.TickTaskPool(), 2);
    EXPECT_EQ(CountEntries(pool), 1);
}

// Stopping kills every object and frees the entries without an end report;
// a failing Reset fails the start and the objects after it are not reset.
TEST(RunQueue, StopKillsAndFreesStartStopsAtAFailingReset) {
    ReportLog log;
    TASK_POOL pool;
    auto* event = Add<SCRIPTED_EVENT>(pool, "E", std::vector<int>{1});
    auto* a = Add<SCRIPTED_ACTION>(pool, "A", std::vector<int>{PollBusy, PollBusy}, true);
    auto* b = Add<SCRIPTED_ACTION>(pool, "B", std::vector<int>{});
    Link(pool, event->FirstPlug(), a->In());
    Link(pool, event->FirstPlug(), a->In());
    ASSERT_EQ(pool.StartTaskPool(), 0);
    EXPECT_EQ(pool.TickTaskPool(), 1);
    log.Take();
    pool.StopTaskPool();
    EXPECT_EQ(a->kills, 1);
    EXPECT_EQ(b->kills, 1);
    EXPECT_EQ(pool.FirstEntry(), nullptr);
    EXPECT_EQ(log.Take(), Lines{});

    a->resetAnswer = -1;
    EXPECT_EQ(pool.StartTaskPool(), -1);
    EXPECT_EQ(a->resets, 2);
    EXPECT_EQ(b->resets, 1);
    // A restarted pool runs the object again: its earlier running entry no
    // longer holds the new one back.
    a->resetAnswer = 0;
    ASSERT_EQ(pool.StartTaskPool(), 0);
    ASSERT_EQ(pool.EnqueueRun(a, nullptr), 0);
    EXPECT_EQ(pool.TickTaskPool(), 1);
}

// A pool read from its file runs its event through a condition to a STOP,
// and goes idle once the run has ended.
TEST(RunQueue, PoolFromItsFileRunsToItsEnd) {
    const char* text =
        "<?xml version=\"1.0\"?>\n<TASKPOOL><OBJECTS>"
        "<IMMEDIATE Name=\"Go\"><PLUGS><PLUG Type=\"out\" Id=\"1\"/></PLUGS></IMMEDIATE>"
        "<CONDITION Name=\"Check\" Mode=\"success\"><PLUGS><PLUG Id=\"1\"/>"
        "<PLUG Type=\"out\" Id=\"2\" Val=\"1\"/><PLUG Type=\"out\" Id=\"3\" Val=\"0\"/></PLUGS>"
        "</CONDITION>"
        "<STOP Name=\"Yes\"><PLUGS><PLUG Id=\"1\"/></PLUGS></STOP>"
        "<STOP Name=\"No\"><PLUGS><PLUG Id=\"1\"/></PLUGS></STOP>"
        "</OBJECTS><LINKS>"
        "<LINK FromObject=\"Go\" FromPlug=\"1\" ToObject=\"Check\" ToPlug=\"1\"/>"
        "<LINK FromObject=\"Check\" FromPlug=\"2\" ToObject=\"Yes\" ToPlug=\"1\"/>"
        "<LINK FromObject=\"Check\" FromPlug=\"3\" ToObject=\"No\" ToPlug=\"1\"/>"
        "</LINKS></TASKPOOL>\n";
    testsupport::TempDir dir;
    const std::string path = dir.join("run.vexil");
    ASSERT_TRUE(testsupport::WriteFile(path, text));
    ReportLog log;
    TASK_POOL pool;
    ASSERT_EQ(pool.LoadTaskPoolFile(path.c_str()), 0);
    ASSERT_EQ(pool.StartTaskPool(), 0);
    const std::vector<TICK> ticks = {
        {1, {"Go: ImmediateFired", "Check: ExecBegin"}},
        {2, {"Check: ExecEnd", "Check: CondFalse", "No: ExecBegin"}},
        {1, {"No: Stop"}},
        {0, {}},
    };
    for (const TICK& t : ticks) {
        EXPECT_EQ(pool.TickTaskPool(), t.answer);
        EXPECT_EQ(log.Take(), t.reports);
    }
}

// A tick finds links and events through what it kept from the pool's lists;
// objects and links added or deleted between ticks are followed, and asked,
// as the lists hold them at that tick, in their order there.
TEST(RunQueue, ListsChangedBetweenTicksAreFollowedAsTheyStandThen) {
    ReportLog log(1);
    TASK_POOL pool;
    auto* event = Add<SCRIPTED_EVENT>(pool, "E", std::vector<int>{1, 3, 5, 7});
    auto* a = Add<SCRIPTED_ACTION>(pool, "A", std::vector<int>{});
    auto* b = Add<SCRIPTED_ACTION>(pool, "B", std::vector<int>{});
    Link(pool, event->FirstPlug(), a->In());
    ASSERT_EQ(pool.StartTaskPool(), 0);
    auto tickTwice = [&] {
        pool.TickTaskPool();
        pool.TickTaskPool();
        Lines begun;
        for (const std::string& line : log.Take())
            if (line.find("ExecBegin") != std::string::npos) begun.push_back(line);
        return begun;
    };
    EXPECT_EQ(tickTwice(), (Lines{"A: ExecBegin"}));
    Link(pool, event->FirstPlug(), b->In());
    EXPECT_EQ(tickTwice(), (Lines{"A: ExecBegin", "B: ExecBegin"}));
    pool.DeleteLink(pool.FirstLink());
    EXPECT_EQ(tickTwice(), (Lines{"B: ExecBegin"}));
    // A second event added after the first ticks is asked too, after E.
    auto* late = Add<SCRIPTED_EVENT>(pool, "Late", std::vector<int>{1});
    Link(pool, late->FirstPlug(), a->In());
    EXPECT_EQ(tickTwice(), (Lines{"B: ExecBegin", "A: ExecBegin"}));
}

namespace {

int64_t g_tickNow = 0;
int64_t g_tickStep = 0;

// A clock that moves on by g_tickStep at every read.
int64_t SteppingClock() { return g_tickNow += g_tickStep; }

struct SCOPED_TICK_CLOCK {
    explicit SCOPED_TICK_CLOCK(int64_t step) {
        g_tickStep = step;
        SetTickClockForTesting(SteppingClock);
    }
    ~SCOPED_TICK_CLOCK() { SetTickClockForTesting(nullptr); }
};

// An action whose runs hand out the records of its script.
class RECORDS_ACTION : public SCRIPTED_ACTION {
public:
    RECORDS_ACTION(OBJECT_OWNER* owner, const char* name, std::vector<int> script)
        : SCRIPTED_ACTION(owner, name, std::move(script), true) {
        SetDeliversRecords();
    }
};

// Queues runs of the object numbered 1 to count as "Q.N".
void QueueNumberedRuns(TASK_POOL& pool, OBJECT* object, int count) {
    for (int n = 1; n <= count; ++n) {
        RUN_CONTEXT context;
        context.SetOutputLong("Q", "N", n);
        ASSERT_EQ(pool.EnqueueRun(object, &context), 0);
    }
}

Lines NumberedRuns(int from, int to) {
    Lines runs;
    for (int n = from; n <= to; ++n) runs.push_back("Q.N=" + std::to_string(n));
    return runs;
}

}  // namespace

// A walk that runs out of time yields before its next entry, counts as
// progress, and the next tick goes on from there; the entries start in
// queue order across the ticks. With time enough the walk is whole.
TEST(RunQueue, WalkYieldsOnItsTimeAndGoesOnWhereItStopped) {
    // The budget is read once at the start and then every few asks; a clock
    // that moves a quarter of the budget per read yields after four reads.
    const int64_t quarter = TASK_POOL::kTickWalkMs / 4;
    const int perWalk = 4 * TICK_BUDGET::kAsksPerClockRead - 1;
    SCOPED_TICK_CLOCK clock(quarter);
    ReportLog log;
    TASK_POOL pool;
    auto* action = Add<SCRIPTED_ACTION>(pool, "A", std::vector<int>{});
    const std::vector<int> busy(1000, PollBusy);
    auto* wait = Add<SCRIPTED_ACTION>(pool, "W", busy, true);
    ASSERT_EQ(pool.StartTaskPool(), 0);
    QueueNumberedRuns(pool, action, perWalk + 10);
    EXPECT_EQ(pool.TickTaskPool(), perWalk);
    EXPECT_EQ(action->seen, NumberedRuns(1, perWalk));
    EXPECT_EQ(pool.TickTaskPool(), 10);
    EXPECT_EQ(action->seen, NumberedRuns(1, perWalk + 10));
    EXPECT_EQ(pool.TickTaskPool(), perWalk);
    EXPECT_EQ(pool.TickTaskPool(), 10);
    EXPECT_EQ(pool.FirstEntry(), nullptr);

    // The runs of a busy object wait one behind the other: a walk that
    // makes no progress in its time is still not finished, and says so.
    QueueNumberedRuns(pool, wait, perWalk + 10);
    EXPECT_EQ(pool.TickTaskPool(), 1);
    EXPECT_EQ(pool.TickTaskPool(), 0);
    EXPECT_EQ(pool.TickTaskPool(), 1);
    g_tickStep = 0;
    EXPECT_EQ(pool.TickTaskPool(), 0);
    EXPECT_EQ(wait->seen, NumberedRuns(1, 1));
    pool.StopTaskPool();
}

// A stop asked for ends the walk before its next entry, whatever the queue
// holds; the entries wait for the stop of the pool.
TEST(RunQueue, WalkEndsAtTheStopRequest) {
    ReportLog log;
    TASK_POOL pool;
    auto* action = Add<SCRIPTED_ACTION>(pool, "A", std::vector<int>{});
    ASSERT_EQ(pool.StartTaskPool(), 0);
    QueueNumberedRuns(pool, action, 3);
    ReportServiceStatus(ServiceStopPending, 0, 3000);
    EXPECT_EQ(pool.TickTaskPool(), 0);
    ReportServiceStatus(ServiceRunning, 0, 0);
    EXPECT_TRUE(action->seen.empty());
    EXPECT_EQ(pool.TickTaskPool(), 3);
    pool.StopTaskPool();
}

// A link doubled on an object's own plugs doubles its runs each tick: the
// queue stops at its bound, the runs beyond it are not queued and that is
// said once, and the pool goes on with the runs it holds.
TEST(RunQueue, DoublingRunsStopAtTheBoundSaidOnce) {
    ReportLog log;
    TASK_POOL pool;
    pool.SetRunQueueBoundForTesting(40);
    auto* twice = Add<SCRIPTED_ACTION>(pool, "Twice", std::vector<int>{});
    Link(pool, twice->Out(), twice->In());
    Link(pool, twice->Out(), twice->In());
    ASSERT_EQ(pool.StartTaskPool(), 0);
    ASSERT_EQ(pool.EnqueueRun(twice, nullptr), 0);
    for (int tick = 0; tick < 20; ++tick) {
        EXPECT_GT(pool.TickTaskPool(), 0);
        EXPECT_LE(pool.QueuedRuns(), 40);
        EXPECT_EQ(CountEntries(pool), pool.QueuedRuns());
    }
    EXPECT_EQ(pool.QueuedRuns(), 40);
    Lines full;
    for (const pooltest::REPORT& r : log.All())
        if (r.key == "RunQueueFull") full.push_back(r.Line());
    EXPECT_EQ(full, Lines{"Twice: RunQueueFull 40"});
    pool.StopTaskPool();
    EXPECT_EQ(pool.QueuedRuns(), 0);
}

// While the queue is full a record waits in its object: every record comes,
// each run goes on through a slow object into the next one, in order, and
// no run is refused.
TEST(RunQueue, FullQueueHoldsRecordsAndLetsChainsGoOn) {
    ReportLog log;
    TASK_POOL pool;
    pool.SetRunQueueBoundForTesting(3);
    const std::vector<int> records(8, PollMulti);
    auto* read = Add<RECORDS_ACTION>(pool, "Read", records);
    auto* slow = Add<SCRIPTED_ACTION>(pool, "Slow", std::vector<int>{PollBusy, PollBusy}, true);
    auto* write = Add<SCRIPTED_ACTION>(pool, "Write", std::vector<int>{});
    Link(pool, read->Out(), slow->In());
    Link(pool, slow->Out(), write->In());
    ASSERT_EQ(pool.StartTaskPool(), 0);
    ASSERT_EQ(pool.EnqueueRun(read, nullptr), 0);
    for (int tick = 0; tick < 200 && pool.FirstEntry() != nullptr; ++tick) {
        ASSERT_GE(pool.TickTaskPool(), 0);
        EXPECT_LE(pool.QueuedRuns(), 3);
    }
    Lines expected;
    for (int n = 1; n <= 8; ++n) expected.push_back("Read.Record=" + std::to_string(n));
    // The run's end follows the links too, with the last record's values.
    expected.push_back("Read.Record=8");
    EXPECT_EQ(slow->seen, expected);
    EXPECT_EQ(write->seen, expected);
    for (const pooltest::REPORT& r : log.All()) EXPECT_NE(r.key, "RunQueueFull");
}

namespace {

// Records whose runs belong to a lineage; each record comes with its hold.
class LINEAGE_RECORDS : public RECORDS_ACTION {
public:
    using RECORDS_ACTION::RECORDS_ACTION;
    int Poll() override {
        const int state = RECORDS_ACTION::Poll();
        if (state == PollMulti) lineage.Hold();
        return state;
    }
    RUN_LINEAGE* RecordLineage() override { return &lineage; }
    RUN_LINEAGE lineage;
};

int EntriesIn(const TASK_POOL& pool, const RUN_LINEAGE* lineage) {
    int n = 0;
    for (RUN_ENTRY* e = pool.FirstEntry(); e != nullptr; e = e->Next()) n += e->Lineage() == lineage ? 1 : 0;
    return n;
}

}  // namespace

// The runs a record starts, and the runs those start, hold the record's
// lineage while they are queued; the run that ends the records does not.
// A stop frees them all.
TEST(RunQueue, ARecordsLineageCountsEveryRunItsRecordsStarted) {
    ReportLog log;
    TASK_POOL pool;
    auto* read = Add<LINEAGE_RECORDS>(pool, "Read", std::vector<int>{PollMulti, PollMulti});
    auto* slow = Add<SCRIPTED_ACTION>(pool, "Slow", std::vector<int>{PollBusy, PollBusy}, true);
    auto* write = Add<SCRIPTED_ACTION>(pool, "Write", std::vector<int>{});
    Link(pool, read->Out(), slow->In());
    Link(pool, slow->Out(), write->In());
    for (int stopAfter : {0, 4}) {
        SCOPED_TRACE(stopAfter);
        ASSERT_EQ(pool.StartTaskPool(), 0);
        ASSERT_EQ(pool.EnqueueRun(read, nullptr), 0);
        write->seen.clear();
        bool held = false;
        for (int tick = 1; tick < 50 && pool.FirstEntry() != nullptr; ++tick) {
            ASSERT_GE(pool.TickTaskPool(), 0);
            EXPECT_EQ(read->lineage.Open(), EntriesIn(pool, &read->lineage));
            held = held || read->lineage.Open() > 0;
            if (tick == stopAfter) break;
        }
        EXPECT_TRUE(held);
        if (stopAfter == 0) {
            EXPECT_EQ(write->seen, (Lines{"Read.Record=1", "Read.Record=2", "Read.Record=2"}));
            EXPECT_EQ(read->lineage.Open(), 0);
        }
        pool.StopTaskPool();
        EXPECT_EQ(read->lineage.Open(), 0);
    }
}

// A chain that leads back into the records' object queues that object's
// next run outside the lineage: the lineage empties while that run waits,
// so an object that waits for its lineage to empty before its run ends
// never waits for its own next run.
TEST(RunQueue, ARunBackIntoTheRecordsObjectIsNotInItsLineage) {
    ReportLog log;
    TASK_POOL pool;
    auto* read = Add<LINEAGE_RECORDS>(pool, "Read", std::vector<int>{PollMulti});
    auto* write = Add<SCRIPTED_ACTION>(pool, "Write", std::vector<int>{});
    Link(pool, read->Out(), write->In());
    Link(pool, write->Out(), read->In());
    ASSERT_EQ(pool.StartTaskPool(), 0);
    ASSERT_EQ(pool.EnqueueRun(read, nullptr), 0);
    bool emptiedWithReadWaiting = false;
    for (int tick = 1; tick < 12; ++tick) {
        ASSERT_GE(pool.TickTaskPool(), 0);
        EXPECT_EQ(read->lineage.Open(), EntriesIn(pool, &read->lineage));
        int readsQueued = 0;
        for (RUN_ENTRY* e = pool.FirstEntry(); e != nullptr; e = e->Next())
            readsQueued += e->Object() == read && e->State() == EntryPending ? 1 : 0;
        emptiedWithReadWaiting = emptiedWithReadWaiting || (readsQueued > 0 && read->lineage.Open() == 0);
    }
    EXPECT_TRUE(emptiedWithReadWaiting);
    pool.StopTaskPool();
    EXPECT_EQ(read->lineage.Open(), 0);
}

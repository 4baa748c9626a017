// The stop batch: every worker is asked before any is waited for, all of
// them share one bound, and what is left after it is given up; a pool's and
// the service's stop keep the run queue until the wait is over.
#include "engine/stop_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/run_context.h"
#include "engine/task_pool.h"
#include "engine/task_pool_set.h"

namespace {

uint64_t g_now = 0;
uint64_t FakeClock() { return g_now; }

constexpr uint32_t kNever = 0xFFFFFFFF;

// Ends endsAfterMs after the wait for it began; waiting costs fake time.
struct FAKE_WORKER : STOPPING_WORKER {
    explicit FAKE_WORKER(uint32_t endsAfter) : endsAfterMs(endsAfter) {}
    bool AwaitEnd(uint32_t milliseconds) override {
        bounds.push_back(milliseconds);
        if (endsAfterMs <= milliseconds) {
            g_now += endsAfterMs;
            return true;
        }
        g_now += milliseconds;
        return false;
    }
    void AfterStop(bool ended) override { outcomes.push_back(ended ? "ended" : "given up"); }

    uint32_t endsAfterMs;
    std::vector<uint32_t> bounds;
    std::vector<std::string> outcomes;
};

struct BATCH_CASE {
    const char* what;
    std::vector<uint32_t> endsAfter;
    std::vector<uint32_t> bounds;
    std::vector<const char*> outcomes;
};

TEST(StopBatch, EveryWorkerSharesOneBound) {
    const BATCH_CASE cases[] = {
        {"all end soon", {100, 100, 100}, {2000, 1900, 1800}, {"ended", "ended", "ended"}},
        {"each slow: the later ones get what is left",
         {1500, 1500, 1500}, {2000, 500, 0}, {"ended", "given up", "given up"}},
        {"a stuck one takes the bound, those after it are only looked at",
         {kNever, 0, kNever}, {2000, 0, 0}, {"given up", "ended", "given up"}},
        {"one alone", {kNever}, {2000}, {"given up"}},
    };
    for (const BATCH_CASE& c : cases) {
        SCOPED_TRACE(c.what);
        g_now = 5000;
        std::vector<FAKE_WORKER> workers(c.endsAfter.begin(), c.endsAfter.end());
        {
            STOP_BATCH batch(2000, &FakeClock);
            for (FAKE_WORKER& w : workers) batch.Join(&w);
            batch.Finish();
        }
        EXPECT_LE(g_now, 5000u + 2000u);
        for (size_t i = 0; i < workers.size(); ++i) {
            ASSERT_EQ(workers[i].bounds.size(), 1u) << i;
            EXPECT_EQ(workers[i].bounds[0], c.bounds[i]) << i;
            ASSERT_EQ(workers[i].outcomes.size(), 1u) << i;
            EXPECT_EQ(workers[i].outcomes[0], c.outcomes[i]) << i;
        }
    }
}

TEST(StopBatch, IsCurrentUntilFinishedAndNestsOnTheThread) {
    EXPECT_EQ(STOP_BATCH::Current(), nullptr);
    {
        STOP_BATCH outer;
        EXPECT_EQ(STOP_BATCH::Current(), &outer);
        {
            STOP_BATCH inner;
            EXPECT_EQ(STOP_BATCH::Current(), &inner);
        }
        EXPECT_EQ(STOP_BATCH::Current(), &outer);
        outer.Finish();
        EXPECT_EQ(STOP_BATCH::Current(), nullptr);
    }
    EXPECT_EQ(STOP_BATCH::Current(), nullptr);
}

std::vector<std::string> g_events;

// An object whose Kill asks its worker and joins the stop under way.
class STOPPING_OBJECT : public OBJECT, public STOPPING_WORKER {
public:
    STOPPING_OBJECT(TASK_POOL* pool, const char* name) : OBJECT(pool), pool_(pool) { SetObjectName(name); }
    void Kill() override {
        g_events.push_back(std::string("kill ") + ObjectName());
        STOP_BATCH* batch = STOP_BATCH::Current();
        ASSERT_NE(batch, nullptr);
        batch->Join(this);
    }
    bool AwaitEnd(uint32_t) override {
        // The worker may still be at its run's context while it is awaited.
        g_events.push_back(std::string("await ") + ObjectName() +
                           (pool_->FirstEntry() != nullptr ? " (queue kept)" : " (queue gone)"));
        return true;
    }
    void AfterStop(bool) override { g_events.push_back(std::string("after ") + ObjectName()); }

private:
    TASK_POOL* pool_;
};

STOPPING_OBJECT* AddQueued(TASK_POOL* pool, const char* name) {
    STOPPING_OBJECT* object = new STOPPING_OBJECT(pool, name);
    pool->AddObject(object);
    RUN_CONTEXT context;
    EXPECT_EQ(pool->EnqueueRun(object, &context), 0);
    return object;
}

TEST(StopBatch, TheServiceStopAsksEveryPoolsWorkersBeforeItWaits) {
    g_events.clear();
    TASK_POOL_SET* set = CreateTaskPoolSet();
    ASSERT_NE(set, nullptr);
    TASK_POOL* pools[2] = {new TASK_POOL, new TASK_POOL};
    TASK_POOL* places[2] = {pools[0], pools[1]};
    set->pools = places;
    set->count = 2;
    AddQueued(pools[0], "a");
    AddQueued(pools[1], "b");
    StopAllTaskPools(set);
    const std::vector<std::string> expected = {"kill a", "kill b", "await a (queue kept)",
                                               "await b (queue kept)", "after a", "after b"};
    EXPECT_EQ(g_events, expected);
    EXPECT_EQ(pools[0]->FirstEntry(), nullptr);
    EXPECT_EQ(pools[1]->FirstEntry(), nullptr);
    EXPECT_EQ(STOP_BATCH::Current(), nullptr);
    set->pools = nullptr;
    set->count = 0;
    FreeTaskPoolSet(set);
    delete pools[0];
    delete pools[1];
}

TEST(StopBatch, APoolStopWaitsOnceBeforeItClearsItsQueue) {
    g_events.clear();
    TASK_POOL pool;
    AddQueued(&pool, "a");
    AddQueued(&pool, "b");
    pool.StopTaskPool();
    const std::vector<std::string> expected = {"kill a", "kill b", "await a (queue kept)",
                                               "await b (queue kept)", "after a", "after b"};
    EXPECT_EQ(g_events, expected);
    EXPECT_EQ(pool.FirstEntry(), nullptr);
}

}  // namespace

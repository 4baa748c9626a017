// Runs per second through a chain of synchronous objects: an IMMEDIATE event
// starts a chain of CONDITIONs, ticked until the queue is empty, against the
// one piece of work per link that no queue can save, a copy of the run's
// context. The ratio is what the queue costs on top of that; a growth above
// 1 means each run costs more the longer the chain. Run by hand:
// bench_run_queue [Google Benchmark flags].
#include <benchmark/benchmark.h>

#include <memory>
#include <new>
#include <string>

#include "bench/ratio_reporter.h"
#include "engine/run_context.h"
#include "engine/run_entry.h"
#include "engine/task_pool.h"
#include "foundation/xml/xml_document.h"

namespace {

std::string Name(int i) { return "Condition " + std::to_string(i); }

std::string LinkText(const std::string& from, int fromPlug, const std::string& to) {
    return "<LINK FromObject=\"" + from + "\" FromPlug=\"" + std::to_string(fromPlug) + "\" ToObject=\"" + to +
           "\" ToPlug=\"1\"/>";
}

// A run from an event carries no result, so each condition answers no and
// the chain goes on along the plugs for no; the plugs for yes stay unlinked.
std::string ChainText(int runs) {
    std::string text = "<?xml version=\"1.0\"?><TASKPOOL><OBJECTS>"
                       "<IMMEDIATE Name=\"Start\"><PLUGS><PLUG Type=\"out\" Id=\"1\" Val=\"-1\"/></PLUGS></IMMEDIATE>";
    for (int i = 0; i < runs; ++i)
        text += "<CONDITION Name=\"" + Name(i) +
                "\" Mode=\"success\"><PLUGS><PLUG Type=\"in\" Id=\"1\" Val=\"-1\"/>"
                "<PLUG Type=\"out\" Id=\"2\" Val=\"1\"/><PLUG Type=\"out\" Id=\"3\" Val=\"0\"/></PLUGS></CONDITION>";
    text += "</OBJECTS><LINKS>" + LinkText("Start", 1, Name(0));
    for (int i = 1; i < runs; ++i) text += LinkText(Name(i - 1), 3, Name(i));
    text += "</LINKS></TASKPOOL>";
    return text;
}

bool LoadChain(TASK_POOL& pool, int runs) {
    XML_DOCUMENT document;
    int32_t line = 0;
    int32_t column = 0;
    return document.ParseText(ChainText(runs).c_str(), &line, &column) == XML_OK &&
           pool.LoadTaskPoolElement(document.RootElement()) == 0 && pool.CountObjects() == runs + 1;
}

// Ticks until nothing moves and nothing waits; the number of ticks, or -1.
int RunChain(TASK_POOL& pool) {
    if (pool.StartTaskPool() != 0) return -1;
    int ticks = 0;
    for (;;) {
        int progress = pool.TickTaskPool();
        if (progress < 0) return -1;
        ++ticks;
        if (progress == 0 && pool.FirstEntry() == nullptr) return ticks;
    }
}

void ContextCopies(benchmark::State& state) {
    const int runs = static_cast<int>(state.range(0));
    RUN_CONTEXT source;
    for (auto _ : state) {
        for (int i = 0; i < runs; ++i) {
            std::unique_ptr<RUN_CONTEXT> copy(new (std::nothrow) RUN_CONTEXT);
            if (!copy || copy->CopyRunContext(source) < 0) {
                state.SkipWithError("out of memory");
                return;
            }
            benchmark::DoNotOptimize(copy.get());
        }
    }
    state.SetItemsProcessed(state.iterations() * runs);
}

void ChainRun(benchmark::State& state) {
    const int runs = static_cast<int>(state.range(0));
    TASK_POOL pool;
    if (!LoadChain(pool, runs)) {
        state.SkipWithError("the chain does not load");
        return;
    }
    int ticks = 0;
    for (auto _ : state) {
        ticks = RunChain(pool);
        if (ticks < 0) {
            state.SkipWithError("a tick failed");
            return;
        }
    }
    state.counters["ticks"] = ticks;
    state.SetItemsProcessed(state.iterations() * runs);
}

BENCHMARK(ContextCopies)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(ChainRun)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"ChainRun", "ContextCopies", "runs"}});
}

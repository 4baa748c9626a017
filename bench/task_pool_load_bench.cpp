// How the load of a task pool grows with the pool: the whole load from text
// (XML parse, then the pool's element loader) against the XML parse alone of
// the same text. A ratio that climbs with the size, or a growth above 1,
// means the loader does more than linear work. Run by hand:
// bench_task_pool_load [Google Benchmark flags].
#include <benchmark/benchmark.h>

#include <string>

#include "bench/ratio_reporter.h"
#include "engine/task_pool.h"
#include "foundation/xml/xml_document.h"

namespace {

std::string Plug(const char* type, int id, int val) {
    return "<PLUG Type=\"" + std::string(type) + "\" Dir=\"east\" Pos=\"0\" Id=\"" + std::to_string(id) +
           "\" Val=\"" + std::to_string(val) + "\"/>";
}

std::string Outline(int i) {
    const int x = (i % 30) * 200;
    const int y = (i / 30) * 200;
    return std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(x + 150) + "," +
           std::to_string(y + 150);
}

// Object i of a pool of repeating TIMER, CONDITION, STOP, as a front end
// writes them.
std::string ObjectText(int i) {
    const std::string tail = " " + std::to_string(i) + "\" Outline=\"" + Outline(i) + "\">";
    switch (i % 3) {
    case 0:
        return "<TIMER Name=\"Timer" + tail + "<PLUGS>" + Plug("out", 1, -1) +
               "</PLUGS><FrameMode>1</FrameMode><DayMode>1</DayMode><TimeMode>2</TimeMode>"
               "<TimeFrom>00:00:00</TimeFrom><TimeTo>23:59:59</TimeTo><TimeRepCount>5</TimeRepCount>"
               "<TimeRepUnit>Minutes</TimeRepUnit></TIMER>\n";
    case 1:
        return "<CONDITION Name=\"Condition" + tail.substr(0, tail.size() - 1) + " Mode=\"success\"><PLUGS>" +
               Plug("in", 1, -1) + Plug("out", 2, 1) + Plug("out", 3, 0) + "</PLUGS></CONDITION>\n";
    default:
        return "<STOP Name=\"Stop" + tail + "<PLUGS>" + Plug("in", 1, -1) + "</PLUGS></STOP>\n";
    }
}

std::string Name(int i) {
    static const char* const kinds[] = {"Timer ", "Condition ", "Stop "};
    return kinds[i % 3] + std::to_string(i);
}

std::string LinkText(int from, int fromPlug, int to, int toPlug) {
    return "<LINK FromObject=\"" + Name(from) + "\" FromPlug=\"" + std::to_string(fromPlug) + "\" ToObject=\"" +
           Name(to) + "\" ToPlug=\"" + std::to_string(toPlug) + "\"/>\n";
}

// Each timer starts its condition, whose success goes to the stop beside it
// and whose failure to the next condition: about one link per object, each
// between neighbours.
std::string PoolText(int objects) {
    std::string text = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<TASKPOOL Name=\"load\" Version=\"1.0\">\n";
    text += "<OBJECTS>\n";
    for (int i = 0; i < objects; ++i) text += ObjectText(i);
    text += "</OBJECTS>\n<LINKS>\n";
    for (int c = 1; c < objects; c += 3) {
        text += LinkText(c - 1, 1, c, 1);
        if (c + 1 < objects) text += LinkText(c, 2, c + 1, 1);
        if (c + 3 < objects) text += LinkText(c, 3, c + 3, 1);
    }
    text += "</LINKS>\n</TASKPOOL>\n";
    return text;
}

bool Parse(XML_DOCUMENT& document, const std::string& text) {
    int32_t line = 0;
    int32_t column = 0;
    return document.ParseText(text.c_str(), &line, &column) == XML_OK;
}

void XmlParse(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const std::string text = PoolText(objects);
    for (auto _ : state) {
        XML_DOCUMENT document;
        if (!Parse(document, text)) {
            state.SkipWithError("the pool text does not parse");
            return;
        }
        benchmark::DoNotOptimize(document.RootElement());
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

// The pool is freed in the timed part too: a reload frees the pool it
// replaces.
void PoolLoad(benchmark::State& state) {
    const int objects = static_cast<int>(state.range(0));
    const std::string text = PoolText(objects);
    for (auto _ : state) {
        XML_DOCUMENT document;
        TASK_POOL pool;
        if (!Parse(document, text) || pool.LoadTaskPoolElement(document.RootElement()) != 0 ||
            pool.CountObjects() != objects) {
            state.SkipWithError("the pool does not load");
            return;
        }
        benchmark::DoNotOptimize(pool.LastLink());
    }
    state.SetItemsProcessed(state.iterations() * objects);
}

BENCHMARK(XmlParse)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);
BENCHMARK(PoolLoad)->RangeMultiplier(10)->Range(10, 10000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    return RunWithRatios(argc, argv, {{"PoolLoad", "XmlParse", "objects"}});
}

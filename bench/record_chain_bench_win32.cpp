// The per-record path of the engine: an IMMEDIATE starts a READ-FILE of
// 1000 lines, one record per poll, each record through a CONDITION to a
// WRITE-FILE that appends it; run reports at ExecuteInfoLevel 1 go to the
// log file. Ticks a pool until its queue is empty, five runs (median);
// prints the time of a run and of a record. Run by hand under Wine:
// bench_record_chain [scratch directory [ExecuteInfoLevel [MessageFlagsInfo]]]
// (the defaults 1 and 8: the reports go to the log file).
// Each record costs about eighteen round trips to the Wine server. On a
// virtual machine with idle virtual CPUs, waking the server on another CPU
// costs several times the round trip itself, so run it on one CPU
// (taskset -c N wine ...) to measure the engine rather than that wake.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "actions/action_factory.h"
#include "engine/report.h"
#include "engine/report_media.h"
#include "engine/settings.h"
#include "engine/task_pool.h"
#include "foundation/registry.h"
#include "foundation/xml/xml_document.h"

namespace {

constexpr int kLines = 1000;
constexpr int kRuns = 5;

std::string PoolText(const std::string& input, const std::string& output) {
    return "<?xml version=\"1.0\"?><TASKPOOL><OBJECTS>"
           "<IMMEDIATE Name=\"Start\"><PLUGS><PLUG Type=\"out\" Id=\"1\" Val=\"-1\"/></PLUGS></IMMEDIATE>"
           "<READ-FILE Name=\"Read\" Qualifier=\"R\" Mode=\"linerange\"><PLUGS><PLUG Type=\"in\" Id=\"1\" Val=\"-1\"/>"
           "<PLUG Type=\"out\" Id=\"2\" Val=\"-1\"/></PLUGS><File>" + input + "</File><LineFrom>1</LineFrom><LineTo>" +
           std::to_string(kLines) +
           "</LineTo></READ-FILE>"
           "<CONDITION Name=\"Read?\" Mode=\"success\"><PLUGS><PLUG Type=\"in\" Id=\"1\" Val=\"-1\"/>"
           "<PLUG Type=\"out\" Id=\"2\" Val=\"1\"/><PLUG Type=\"out\" Id=\"3\" Val=\"0\"/></PLUGS></CONDITION>"
           "<WRITE-FILE Name=\"Write\" Mode=\"append\"><PLUGS><PLUG Type=\"in\" Id=\"1\" Val=\"-1\"/></PLUGS><File>" +
           output + "</File><Text>{R.LineNr}: {R.LineContent}</Text></WRITE-FILE>"
           "</OBJECTS><LINKS>"
           "<LINK FromObject=\"Start\" FromPlug=\"1\" ToObject=\"Read\" ToPlug=\"1\"/>"
           "<LINK FromObject=\"Read\" FromPlug=\"2\" ToObject=\"Read?\" ToPlug=\"1\"/>"
           "<LINK FromObject=\"Read?\" FromPlug=\"2\" ToObject=\"Write\" ToPlug=\"1\"/>"
           "</LINKS></TASKPOOL>";
}

bool WriteInput(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    for (int i = 1; i <= kLines; ++i) std::fprintf(file, "record %d;some;fields;of;a;line\r\n", i);
    return std::fclose(file) == 0;
}

// Ticks until nothing moves and nothing waits; false when a tick fails.
bool RunPool(TASK_POOL& pool) {
    if (pool.StartTaskPool() != 0) return false;
    for (;;) {
        int progress = pool.TickTaskPool();
        if (progress < 0) return false;
        if (progress == 0 && pool.FirstEntry() == nullptr) return true;
    }
}

}  // namespace

int main(int argc, char** argv) {
    char scratch[MAX_PATH];
    if (argc > 1) {
        lstrcpynA(scratch, argv[1], sizeof scratch);
    } else {
        GetTempPathA(sizeof scratch, scratch);
    }
    const std::string dir(scratch);
    const std::string input = dir + "\\bench_chain_in.txt";
    const std::string output = dir + "\\bench_chain_out.txt";
    const std::string log = dir + "\\bench_chain.log";
    if (!WriteInput(input)) {
        std::printf("cannot write %s\n", input.c_str());
        return 1;
    }
    const std::string root = "Software\\PlinmarkBench\\chain-" + std::to_string(GetCurrentProcessId());
    SetRegistryRoot(root.c_str());
    WriteRegistryText(HKEY_LOCAL_MACHINE, root.c_str(), "Settings", "LogFile", log.c_str());
    WriteRegistryText(HKEY_LOCAL_MACHINE, root.c_str(), "Settings", "ExecuteInfoLevel",
                      argc > 2 ? argv[2] : "1");
    if (argc > 3) WriteRegistryText(HKEY_LOCAL_MACHINE, root.c_str(), "Settings", "MessageFlagsInfo", argv[3]);
    InstallReportMedia();
    CreateLogMutex();
    RegisterActionClasses();

    TASK_POOL pool;
    XML_DOCUMENT document;
    int32_t line = 0;
    int32_t column = 0;
    if (document.ParseText(PoolText(input, output).c_str(), &line, &column) != XML_OK ||
        pool.LoadTaskPoolElement(document.RootElement()) != 0) {
        std::printf("the pool does not load\n");
        return 1;
    }
    std::vector<double> runs;
    for (int run = 0; run < kRuns; ++run) {
        DeleteFileA(output.c_str());
        DeleteFileA(log.c_str());
        Clock::time_point start = Clock::now();
        if (!RunPool(pool)) {
            std::printf("a tick failed\n");
            return 1;
        }
        runs.push_back(Seconds(start));
    }
    const double median = Median(runs);
    std::printf("READ-FILE -> CONDITION -> WRITE-FILE, %d lines: %.3f s a run, %.3f ms a record (median of %d)\n",
                kLines, median, median / kLines * 1e3, kRuns);
    pool.StopTaskPool();
    SetReportSink(nullptr);
    DeleteFileA(input.c_str());
    DeleteFileA(output.c_str());
    DeleteFileA(log.c_str());
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\PlinmarkBench");
    return 0;
}

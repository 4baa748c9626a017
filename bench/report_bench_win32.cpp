// Log-file reports against the plain appends of the same lines to the same
// file, in the same run: 10,000 run reports at a shown level and the lines
// such reports wrote appended again with AppendLineToFile, in alternating
// blocks of 500 so that a change of the machine's load meets both alike,
// five rounds (median); and the cost of a run report at a level that is not
// shown. Run by hand under Wine: bench_report [scratch directory]; on a
// virtual machine on one CPU as well (taskset -c N), as for
// bench_record_chain.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "engine/report.h"
#include "engine/report_media.h"
#include "engine/settings.h"
#include "foundation/files.h"
#include "foundation/registry.h"

namespace {

constexpr int kReports = 10000;
constexpr int kBlock = 500;
constexpr int kRounds = 5;
constexpr int kDroppedReports = 200000;

std::vector<std::string> ReadLines(const std::string& path) {
    std::vector<std::string> lines;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) return lines;
    std::string text;
    char block[65536];
    size_t got = 0;
    while ((got = std::fread(block, 1, sizeof block, file)) > 0) text.append(block, got);
    std::fclose(file);
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// As the run queue reports a synchronous object's end, each object its own name.
double Reports(const std::vector<std::string>& names, size_t from) {
    Clock::time_point start = Clock::now();
    for (size_t i = from; i < from + kBlock; ++i) ReportRunInfo(1, "ExecEnd", names[i].c_str(), "Ok");
    return Seconds(start);
}

double Appends(const std::string& path, const std::vector<std::string>& lines, size_t from) {
    Clock::time_point start = Clock::now();
    for (size_t i = from; i < from + kBlock; ++i) AppendLineToFile(path.c_str(), lines[i].c_str());
    return Seconds(start);
}

}  // namespace

int main(int argc, char** argv) {
    char scratch[MAX_PATH];
    if (argc > 1) {
        lstrcpynA(scratch, argv[1], sizeof scratch);
    } else {
        GetTempPathA(sizeof scratch, scratch);
    }
    const std::string log = std::string(scratch) + "\\bench_report.log";
    const std::string root = "Software\\PlinmarkBench\\report-" + std::to_string(GetCurrentProcessId());
    SetRegistryRoot(root.c_str());
    WriteRegistryText(HKEY_LOCAL_MACHINE, root.c_str(), "Settings", "LogFile", log.c_str());
    WriteRegistryText(HKEY_LOCAL_MACHINE, root.c_str(), "Settings", "ExecuteInfoLevel", "1");
    // Both kinds of line go to one file; no cut may fall into the rounds.
    WriteRegistryText(HKEY_LOCAL_MACHINE, root.c_str(), "Settings", "MaxLogFileSize", "100000");
    InstallReportMedia();
    CreateLogMutex();

    std::vector<std::string> names;
    for (int i = 0; i < kReports; ++i) names.push_back("Condition " + std::to_string(i));

    // The lines to append again: those of a first, untimed round.
    DeleteFileA(log.c_str());
    for (size_t from = 0; from < names.size(); from += kBlock) Reports(names, from);
    const std::vector<std::string> lines = ReadLines(log);
    if (lines.size() != names.size()) {
        std::printf("the reports wrote %u lines, not %u\n", static_cast<unsigned>(lines.size()),
                    static_cast<unsigned>(names.size()));
        return 1;
    }
    std::vector<double> reports;
    std::vector<double> appends;
    for (int round = 0; round < kRounds; ++round) {
        DeleteFileA(log.c_str());
        double report = 0;
        double append = 0;
        for (size_t from = 0; from < names.size(); from += kBlock) {
            report += Reports(names, from);
            append += Appends(log, lines, from);
        }
        reports.push_back(report);
        appends.push_back(append);
    }
    const double report = Median(reports);
    const double append = Median(appends);
    std::printf("%d log-file reports        %8.3f s  %8.1f us each (median of %d)\n", kReports, report,
                report / kReports * 1e6, kRounds);
    std::printf("%d AppendLineToFile calls  %8.3f s  %8.1f us each (median of %d)\n", kReports, append,
                append / kReports * 1e6, kRounds);
    std::printf("ratio                          %8.2f\n", report / append);

    Clock::time_point start = Clock::now();
    for (int i = 0; i < kDroppedReports; ++i) ReportRunInfo(4, "ExecBegin", "Condition 1");
    const double dropped = Seconds(start);
    std::printf("%d reports at a level not shown: %8.3f us each\n", kDroppedReports, dropped / kDroppedReports * 1e6);

    DeleteFileA(log.c_str());
    SetReportSink(nullptr);
    RegDeleteTreeA(HKEY_LOCAL_MACHINE, "Software\\PlinmarkBench");
    return 0;
}

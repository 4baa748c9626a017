/*
 * Passes reports to the one installed sink and drops them while there is none. Run reports must
 * first pass the level check; then they and the service messages meet in WriteReport.
 */
#include "engine/report.h"

#include <atomic>

namespace {
// Only the pointer is kept, so a sink must outlive its use. Release and acquire make its content
// visible to a thread that loads the pointer.
std::atomic<const REPORT_SINK*> g_sink{nullptr};
}

void SetReportSink(const REPORT_SINK* sink) { g_sink.store(sink, std::memory_order_release); }

void WriteReport(int type, const char* objectName, const char* key, const char* section,
                 const char* insert1, const char* insert2, const char* insert3, const char* insert4) {
    const REPORT_SINK* sink = g_sink.load(std::memory_order_acquire);
    if (sink == nullptr || sink->write == nullptr) return;
    const char* const inserts[4] = {insert1, insert2, insert3, insert4};
    sink->write(type, objectName, key, section, inserts);
}

void ReportMessage(int type, const char* key, const char* insert1, const char* insert2,
                   const char* insert3) {
    WriteReport(type, nullptr, key, "MESSAGES", insert1, insert2, insert3, nullptr);
}

bool RunReportShown(int level) {
    const REPORT_SINK* sink = g_sink.load(std::memory_order_acquire);
    if (sink == nullptr) return false;
    // A sink without a level function counts as level 1, so a report of level 2 is dropped.
    int allowed = sink->executeInfoLevel != nullptr ? sink->executeInfoLevel() : 1;
    return allowed >= level;
}

void ReportRunInfo(int level, const char* key, const char* objectName, const char* insert1,
                   const char* insert2, const char* insert3, const char* insert4) {
    if (!RunReportShown(level)) return;
    WriteReport(MessageInfo, objectName, key, "RUNINFO", insert1, insert2, insert3, insert4);
}

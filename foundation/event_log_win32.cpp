/*
 * Registers the event source for each entry, reports through a replaceable function pointer and
 * releases the handle again. The pointer is atomic, so it can be replaced while another thread
 * writes.
 */
#include "foundation/event_log.h"

#include <atomic>

namespace {
std::atomic<REPORT_EVENT_FUNCTION> g_reportEvent{&ReportEventA};
}  // namespace

void SetReportEventFunction(REPORT_EVENT_FUNCTION function) {
    g_reportEvent.store(function != nullptr ? function : &ReportEventA);
}

int WriteEventLog(const char* text, int severity) {
    HANDLE source = RegisterEventSourceA(nullptr, "Plinmark");
    if (source == nullptr) return -1;
    WORD type = EVENTLOG_ERROR_TYPE;
    if (severity == 2) type = EVENTLOG_WARNING_TYPE;
    if (severity == 3) type = EVENTLOG_INFORMATION_TYPE;
    LPCSTR strings[1] = {text != nullptr ? text : ""};
    BOOL written = g_reportEvent.load()(source, type, 0, 1, nullptr, 1, 0, strings, nullptr);
    // Released before the result is looked at, so a refused entry leaks no handle.
    DeregisterEventSource(source);
    return written ? 0 : -1;
}

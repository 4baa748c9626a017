// Reports: a message key with up to four inserts, looked up in the catalogue
// when written. Every report passes through one sink, which the service
// installs at start (its media: debug output, console, message box, log
// file, event log) and tests replace with a recorder. With no sink installed
// reports are dropped, so OS-free code can report freely.
#pragma once

enum MESSAGE_TYPE { MessageError = 1, MessageWarning = 2, MessageInfo = 3 };

struct REPORT_SINK {
    // The current ExecuteInfoLevel setting; read for every run report.
    int (*executeInfoLevel)();
    // One report to write; inserts[i] may be null.
    void (*write)(int type, const char* objectName, const char* key, const char* section,
                  const char* const inserts[4]);
};

// Installs the sink for the whole process; null drops every report.
void SetReportSink(const REPORT_SINK* sink);

// A service message of section "MESSAGES".
void ReportMessage(int type, const char* key, const char* insert1 = nullptr,
                   const char* insert2 = nullptr, const char* insert3 = nullptr);

// A run report of section "RUNINFO", written only when level does not exceed
// ExecuteInfoLevel.
void ReportRunInfo(int level, const char* key, const char* objectName, const char* insert1 = nullptr,
                   const char* insert2 = nullptr, const char* insert3 = nullptr,
                   const char* insert4 = nullptr);

// Whether a run report of this level would be written now; lets a caller
// skip the work of its inserts for a report that is dropped.
bool RunReportShown(int level);

void WriteReport(int type, const char* objectName, const char* key, const char* section,
                 const char* insert1, const char* insert2, const char* insert3, const char* insert4);

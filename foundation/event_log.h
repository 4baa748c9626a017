// Entries in the Windows application event log under the source "Plinmark".
#pragma once

#include <windows.h>

// Severity 2 a warning, 3 an information, any other value an error; event
// id 1, category 0, the text as the only string. 0 written, -1 when the
// source cannot be registered or the entry is refused.
int WriteEventLog(const char* text, int severity);

// What writes the entry; tests replace it. Null restores ReportEventA.
typedef BOOL(WINAPI* REPORT_EVENT_FUNCTION)(HANDLE source, WORD type, WORD category, DWORD eventId,
                                            PSID user, WORD stringCount, DWORD dataSize,
                                            LPCSTR* strings, LPVOID data);
void SetReportEventFunction(REPORT_EVENT_FUNCTION function);

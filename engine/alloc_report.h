// Allocation that reports a shortage as the service message "AllocMemory".
#pragma once

void ReportAllocFailure();
// An empty text of size bytes (release with free); null without a report
// for a size below 1.
char* AllocTextBuffer(int size);
// A heap copy (release with ReleaseString); null without a report for null.
char* DuplicateOrReport(const char* text);

// The service program's report media: debug output whenever a debugger or a
// monitor can take it, and the console, a message box, the log file and the
// event log as each message type's flags setting selects. Installed as the
// report sink before anything can report.
#pragma once

// Makes the media the sink of every report of this process.
void InstallReportMedia();

// Creates the named mutex that every process of the program takes around
// its size check, cut and append of the log file. Until it exists, appends
// go without it.
void CreateLogMutex();

// Settings\LogFile, or the program's path with ".log" in place of its
// extension when that is blank.
void GetLogFileName(char* out, int capacity);

// Cuts the log file to its newer half, from a line start, once its size in
// whole KB has reached Settings\MaxLogFileSize.
void LimitLogFileSize(const char* path);

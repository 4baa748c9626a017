// Reading the service's log for the viewer: one line in the form
// "YYYY-MM-DD hh:mm:ss (Level) text", the filter by level, the scan that
// keeps the offsets of the lines that pass, and the texts of one list row.
#pragma once

#include <cstdint>

#include "config/log_reader.h"
#include "foundation/datetime.h"

enum LOG_LEVEL { LogLevelError = 1, LogLevelWarning = 2, LogLevelInfo = 3 };

// A line is read in pieces of at most this many characters; a longer one
// continues in the next piece.
inline constexpr int kLogPieceCapacity = 2000;

// Splits line in place at its first three blanks: date, time, level word
// ("(error)" 1, "(warning)" 2, anything else 3, without regard to case).
// Answers the message text up to CR or LF, or null when there is none.
// The date record holds only date fields, the time record only time fields.
char* ParseLogLine(char* line, DATE_TIME* date, DATE_TIME* time, int* level);

// The three "show" flags of the viewer, in level order.
struct LOG_FILTER {
    int32_t errors;
    int32_t warnings;
    int32_t infos;
};
int IsLevelShown(const LOG_FILTER& filter, int level);
int IsDateShown(const DATE_TIME& date, const DATE_TIME& time);

// From the start of the file, the offsets of the lines that parse and pass
// the filter, at most capacity of them; answers how many. Only a piece that
// begins a physical line is taken: the rest of an overlong line is never
// read as a line of its own. A piece is measured by the bytes read, so a
// NUL byte inside a line neither ends the line nor hides the next one.
int32_t CollectLogOffsets(LOG_READER* reader, const LOG_FILTER& filter, int32_t* offsets, int32_t capacity);

// One line read back at its offset.
struct LOG_ENTRY {
    char line[kLogPieceCapacity];
    const char* text;
    DATE_TIME date;
    DATE_TIME time;
    int level;
};
// 1 when the line at offset still reads and parses (the file may have been
// cut since its offset was taken), else 0.
int ReadLogEntry(LOG_READER* reader, int32_t offset, LOG_ENTRY* entry);

// The catalogue texts a filling uses.
struct LOG_TEXTS {
    char error[30];
    char warning[30];
    char info[30];
    char dateFormat[20];
    char timeFormat[20];
    char entriesFormat[20];
};

// The date, time and type columns of an entry.
struct LOG_ROW {
    char date[100];
    char time[100];
    char type[30];
};
void FormatLogRow(const LOG_ENTRY& entry, const LOG_TEXTS& texts, LOG_ROW* row);

// The count label: entriesFormat with its "%d" replaced by the number. The
// format is data from a file beside the program and is never given to a
// printf-style formatter.
void FormatEntryCount(const char* entriesFormat, int32_t count, char* out, int capacity);

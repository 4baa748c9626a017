/*
 * Turns raw log lines into rows for a list. CollectLogOffsets walks the file once and keeps just
 * the offsets of the lines that ParseLogLine accepts and the filter passes. ReadLogEntry later
 * reads one of those lines again and splits it the same way, and FormatLogRow makes its column
 * texts. Parsing cuts the caller's buffer in place, so the message it returns is a pointer into
 * that buffer, not a copy.
 */
#include "config/log_line_parser.h"

#include <cstdint>
#include <cstring>

#include "foundation/strings.h"

namespace {

// The field up to the next blank, terminated there; *cursor moves behind the
// blank. Null when no blank follows.
char* TakeField(char** cursor) {
    char* start = *cursor;
    char* blank = strchr(start, ' ');
    if (blank == nullptr) return nullptr;
    *blank = '\0';
    *cursor = blank + 1;
    return start;
}

int LevelOfWord(const char* word) {
    if (CompareNoCase(word, "(error)") == 0) return LogLevelError;
    if (CompareNoCase(word, "(warning)") == 0) return LogLevelWarning;
    return LogLevelInfo;
}

}  // namespace

char* ParseLogLine(char* line, DATE_TIME* date, DATE_TIME* time, int* level) {
    ClearDateTime(date);
    ClearDateTime(time);
    *level = 0;
    if (line == nullptr) return nullptr;
    char* cursor = line;
    char* dateField = TakeField(&cursor);
    char* timeField = dateField != nullptr ? TakeField(&cursor) : nullptr;
    char* levelField = timeField != nullptr ? TakeField(&cursor) : nullptr;
    if (levelField == nullptr) return nullptr;
    // The cut comes before the test for empty, so "(Error) \r\n", with its blank but no message,
    // is refused too.
    cursor[strcspn(cursor, "\r\n")] = '\0';
    if (cursor[0] == '\0') return nullptr;
    ParseDateText(dateField, date);
    ParseTimeText(timeField, time);
    *level = LevelOfWord(levelField);
    return cursor;
}

int IsLevelShown(const LOG_FILTER& filter, int level) {
    switch (level) {
    case LogLevelError: return filter.errors != 0;
    case LogLevelWarning: return filter.warnings != 0;
    case LogLevelInfo: return filter.infos != 0;
    default: return 0;
    }
}

int IsDateShown(const DATE_TIME&, const DATE_TIME&) { return 1; }

int32_t CollectLogOffsets(LOG_READER* reader, const LOG_FILTER& filter, int32_t* offsets, int32_t capacity) {
    if (reader == nullptr || offsets == nullptr) return 0;
    int32_t count = 0;
    int32_t offset = 0;
    bool atLineStart = true;
    char piece[kLogPieceCapacity];
    while (count < capacity) {
        const int length = reader->ReadPiece(offset, piece, sizeof piece);
        // The second test stops before offset could overflow int32_t. An answer of 0 or -1 also
        // ends the scan, and the offsets found so far still count.
        if (length <= 0 || offset > INT32_MAX - length) break;
        const int32_t start = offset;
        offset += length;
        const bool startsLine = atLineStart;
        // Taken before ParseLogLine, which may overwrite the LF with NUL. A line of 2500 bytes
        // comes as 1999 and 501: the first piece lacks the LF, so the second is skipped.
        atLineStart = piece[length - 1] == '\n';
        if (!startsLine) continue;
        DATE_TIME date;
        DATE_TIME time;
        int level;
        if (ParseLogLine(piece, &date, &time, &level) == nullptr) continue;
        if (!IsLevelShown(filter, level) || !IsDateShown(date, time)) continue;
        offsets[count++] = start;
    }
    return count;
}

int ReadLogEntry(LOG_READER* reader, int32_t offset, LOG_ENTRY* entry) {
    if (reader == nullptr || entry == nullptr) return 0;
    if (reader->ReadPiece(offset, entry->line, sizeof entry->line) <= 0) return 0;
    // text points into this entry's own line buffer: it is good until the entry is read again or
    // destroyed, and a copied entry would still point into the first one.
    entry->text = ParseLogLine(entry->line, &entry->date, &entry->time, &entry->level);
    return entry->text != nullptr ? 1 : 0;
}

void FormatLogRow(const LOG_ENTRY& entry, const LOG_TEXTS& texts, LOG_ROW* row) {
    CopyBounded(row->date, texts.dateFormat, sizeof row->date);
    FormatDateByTokens(row->date, sizeof row->date, &entry.date);
    CopyBounded(row->time, texts.timeFormat, sizeof row->time);
    FormatDateByTokens(row->time, sizeof row->time, &entry.time);
    const char* word = "";
    if (entry.level == LogLevelError) word = texts.error;
    if (entry.level == LogLevelWarning) word = texts.warning;
    if (entry.level == LogLevelInfo) word = texts.info;
    CopyBounded(row->type, word, sizeof row->type);
}

void FormatEntryCount(const char* entriesFormat, int32_t count, char* out, int capacity) {
    char number[20];
    IntToString(count, number, sizeof number);
    CopyBounded(out, entriesFormat, capacity);
    ReplaceAll(out, capacity, "%d", number, 0);
}

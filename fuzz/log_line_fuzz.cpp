// The configurator's log line parser on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "config/log_line_parser.h"

// Cuts the input to one byte less than kLogPieceCapacity, terminates it and parses it. A line the
// parser accepts is also laid out as a row with fixed level letters and patterns, so the formatter
// runs on the parsed values too.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char line[kLogPieceCapacity];
    const size_t length = size < sizeof line - 1 ? size : sizeof line - 1;
    memcpy(line, data, length);
    line[length] = '\0';
    DATE_TIME date;
    DATE_TIME time;
    int level;
    const char* text = ParseLogLine(line, &date, &time, &level);
    if (text != nullptr) {
        LOG_ENTRY entry;
        memcpy(entry.line, line, sizeof line);
        entry.text = text;
        entry.date = date;
        entry.time = time;
        entry.level = level;
        LOG_TEXTS texts = {"E", "W", "I", "<dd>.<MM>.<yyyy>", "<HH>:<mm>:<ss>", "%d"};
        LOG_ROW row;
        FormatLogRow(entry, texts, &row);
    }
    return 0;
}

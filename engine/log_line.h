// The text of one report and the log line built from it. The configurator's
// log viewer splits a line at its first three blanks, so the form is fixed:
// "YYYY-MM-DD hh:mm:ss (Level) text".
#pragma once

#include <cstdint>

#include "foundation/datetime.h"

// Capacity of a report's text and of its line; longer ones are cut.
inline constexpr int kLogLineCapacity = 1000;
// The line that follows "ServiceStopped" in the log file.
inline constexpr const char kLogDashLine[] =
    "----------------------------------------------------------";

// What a message type selects. Every type other than warning and info is an
// error.
struct MESSAGE_TYPE_INFO {
    const char* flagsSetting;  // value name under Settings, default 8
    const char* levelWord;     // always English: the viewer filters on it
    uint16_t eventType;        // event-log entry type
    uint32_t boxIcon;          // message-box icon
};
const MESSAGE_TYPE_INFO& GetMessageTypeInfo(int type);

// "%04d-%02d-%02d %02d:%02d:%02d" of the record.
void FormatLogTimeStamp(const DATE_TIME& now, char* out, int capacity);

// The catalogue text, with "name: " in front when the object name is not blank.
void BuildReportText(const char* objectName, const char* text, char* out, int capacity);

// "%s (%s) %s" of time stamp, level word and text.
void BuildLogLine(const char* stamp, const char* levelWord, const char* text, char* out,
                  int capacity);

// Turns every control character into a blank, so a CR or LF that came in with
// an insert (a path, a system error text, a mail header) cannot end the line
// early and start a forged one.
void BlankControlChars(char* line);

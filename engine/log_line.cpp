/*
 * Builds log text in stages: BuildReportText puts the object name in front, BuildLogLine adds
 * stamp and level word, and BlankControlChars can then clean the result in place. The builders
 * write into the caller's buffer within its capacity and take null texts as empty.
 */
#include "engine/log_line.h"

#include "foundation/strings.h"

namespace {

const MESSAGE_TYPE_INFO kError = {"MessageFlagsError", "Error", 1, 16};
const MESSAGE_TYPE_INFO kWarning = {"MessageFlagsWarning", "Warning", 2, 48};
const MESSAGE_TYPE_INFO kInfo = {"MessageFlagsInfo", "Info", 4, 64};

}  // namespace

const MESSAGE_TYPE_INFO& GetMessageTypeInfo(int type) {
    if (type == 2) return kWarning;
    if (type == 3) return kInfo;
    return kError;
}

void FormatLogTimeStamp(const DATE_TIME& now, char* out, int capacity) {
    // The casts give each %d the int it reads from a variable argument list.
    FormatBounded(out, capacity, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(now.year),
                  static_cast<int>(now.month), static_cast<int>(now.day), static_cast<int>(now.hour),
                  static_cast<int>(now.minute), static_cast<int>(now.second));
}

void BuildReportText(const char* objectName, const char* text, char* out, int capacity) {
    if (IsBlank(objectName)) {
        CopyBounded(out, text, capacity);
        return;
    }
    // The texts are passed as arguments, never as the format, so a percent sign in them stays as
    // it is.
    FormatBounded(out, capacity, "%s: %s", objectName, text != nullptr ? text : "");
}

void BuildLogLine(const char* stamp, const char* levelWord, const char* text, char* out,
                  int capacity) {
    FormatBounded(out, capacity, "%s (%s) %s", stamp != nullptr ? stamp : "",
                  levelWord != nullptr ? levelWord : "", text != nullptr ? text : "");
}

void BlankControlChars(char* line) {
    if (line == nullptr) return;
    // Bytes are read as unsigned: with a signed char, 0xE9 would be negative, fall below 32 and be
    // blanked.
    for (unsigned char* p = reinterpret_cast<unsigned char*>(line); *p != '\0'; ++p) {
        if (*p < 32) *p = ' ';
    }
}

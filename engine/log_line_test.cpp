/*
 * Runs the formatting functions in the order a log line is built and compares whole lines. The
 * Line helper covers the normal path, while the cut and the control characters are tested on the
 * functions directly.
 */
#include "engine/log_line.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Line(const char* objectName, const char* text, int type = 3) {
    // The fields start with day, month and year, so this is 7 March 2024, 09:05:02. The one-digit
    // values show that the stamp pads with zeros.
    DATE_TIME now = {7, 3, 2024, 9, 5, 2, 0};
    char stamp[50];
    FormatLogTimeStamp(now, stamp, sizeof stamp);
    char body[kLogLineCapacity];
    BuildReportText(objectName, text, body, sizeof body);
    char line[kLogLineCapacity];
    BuildLogLine(stamp, GetMessageTypeInfo(type).levelWord, body, line, sizeof line);
    return line;
}

}  // namespace

TEST(LogLine, FixedFormThatTheViewerSplitsAtItsFirstThreeBlanks) {
    EXPECT_EQ(Line(nullptr, "Service started, version 1.0.0"),
              "2024-03-07 09:05:02 (Info) Service started, version 1.0.0");
    EXPECT_EQ(Line("Copy 1", "ExecBegin"), "2024-03-07 09:05:02 (Info) Copy 1: ExecBegin");
    // A name of blanks counts as no name, so no "name: " part appears.
    EXPECT_EQ(Line("  ", "NoTasks", 1), "2024-03-07 09:05:02 (Error) NoTasks");
    EXPECT_EQ(Line("", "x", 2), "2024-03-07 09:05:02 (Warning) x");
    // Percent signs in the text must come out untouched, which fails if the text is ever used as a
    // format.
    EXPECT_EQ(Line(nullptr, "100% done, %s %d %1", 1), "2024-03-07 09:05:02 (Error) 100% done, %s %d %1");
}

TEST(LogLine, TypesOtherThanWarningAndInfoAreErrors) {
    struct Case {
        int type;
        const char* setting;
        const char* word;
        int eventType;
        unsigned icon;
    };
    // Besides the three known types, 0, 4 and -1 probe both sides of the range and must all fall
    // back to the error row.
    const Case cases[] = {
        {1, "MessageFlagsError", "Error", 1, 16},   {2, "MessageFlagsWarning", "Warning", 2, 48},
        {3, "MessageFlagsInfo", "Info", 4, 64},     {0, "MessageFlagsError", "Error", 1, 16},
        {4, "MessageFlagsError", "Error", 1, 16},   {-1, "MessageFlagsError", "Error", 1, 16},
    };
    for (const Case& c : cases) {
        const MESSAGE_TYPE_INFO& info = GetMessageTypeInfo(c.type);
        EXPECT_STREQ(info.flagsSetting, c.setting) << c.type;
        EXPECT_STREQ(info.levelWord, c.word) << c.type;
        EXPECT_EQ(info.eventType, c.eventType) << c.type;
        EXPECT_EQ(info.boxIcon, c.icon) << c.type;
    }
}

TEST(LogLine, LongTextsAreCutTo999Characters) {
    std::string name(600, 'n');
    std::string text(600, 't');
    char body[kLogLineCapacity];
    BuildReportText(name.c_str(), text.c_str(), body, sizeof body);
    // The full text has 600 + 2 + 600 = 1202 characters. The cut at 999 leaves the whole name, the
    // colon and blank, and 397 characters of text.
    EXPECT_EQ(std::string(body), (name + ": " + text).substr(0, 999));
    char line[kLogLineCapacity];
    BuildLogLine("2024-03-07 09:05:02", "Info", body, line, sizeof line);
    EXPECT_EQ(std::string(line).size(), 999u);
    // The prefix takes 27 characters, so 972 of the 999 in body still fit; the cut falls on the
    // end of the text, not on the stamp or level.
    EXPECT_EQ(std::string(line).substr(0, 27), "2024-03-07 09:05:02 (Info) ");
}

TEST(LogLine, ControlCharactersCannotStartAForgedLine) {
    char line[kLogLineCapacity] =
        "2024-03-07 09:05:02 (Error) File C:\\a\r\n2024-03-07 09:05:03 (Info) forged\tx\x1f\x7f\xe9";
    BlankControlChars(line);
    // CR and LF become one blank each, as do the tab and 0x1F, so the length does not change. 0x7F
    // and 0xE9 are not below 32 and stay.
    EXPECT_STREQ(line,
                 "2024-03-07 09:05:02 (Error) File C:\\a  2024-03-07 09:05:03 (Info) forged x \x7f\xe9");
    BlankControlChars(nullptr);
}

/*
 * Tests the line rules without an action or a run: content goes through a temporary file or
 * straight from memory, and the resulting lines are compared. Small helpers supply buffers of the
 * required capacity and turn the results into strings.
 */
#include "actions/read_file_lines.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The lines of a text, read one by one as the action reads a file.
std::vector<std::string> LinesOf(const std::string& content) {
    FILE* file = tmpfile();
    // A missing temporary file gives a line no test expects, so the test fails instead of seeing
    // an empty file.
    if (file == nullptr) return {"(no file)"};
    fwrite(content.data(), 1, content.size(), file);
    rewind(file);
    std::vector<std::string> lines;
    std::string line(kLineCapacity, '\0');
    // The buffer keeps bytes of earlier, longer lines, so just the n bytes read are copied.
    for (int32_t n; (n = ReadNextLine(file, &line[0])) > 0;) lines.push_back(line.substr(0, n));
    fclose(file);
    return lines;
}

std::string LastLine(const std::string& content) {
    // Filled with x, so that a missing terminating zero would show in the result.
    std::string line(kLineCapacity, 'x');
    LastLineOf(content.data(), static_cast<int32_t>(content.size()), &line[0]);
    return line.c_str();
}

std::string Trimmed(const std::string& text, int32_t options) {
    // TrimLine works in place, so it gets a copy.
    std::string line = text;
    TrimLine(&line[0], options);
    return line.c_str();
}

}  // namespace

TEST(ReadFileLines, LinesEndAfterTheLineFeedOrAfterTheLongestLine) {
    using Lines = std::vector<std::string>;
    EXPECT_EQ(LinesOf("a\r\nb\r\nc\r\n"), (Lines{"a\r\n", "b\r\n", "c\r\n"}));
    EXPECT_EQ(LinesOf("a\nlast"), (Lines{"a\n", "last"}));
    EXPECT_EQ(LinesOf(""), Lines{});
    EXPECT_EQ(LinesOf("\n\n"), (Lines{"\n", "\n"}));
    // A longer line counts as several.
    std::string longLine(kMaxLineBytes + 5, 'L');
    // Of 10004 letters the first 9999 make one line; the other five and the line feed make the
    // next.
    EXPECT_EQ(LinesOf(longLine + "\n"),
              (Lines{std::string(kMaxLineBytes, 'L'), "LLLLL\n"}));
}

TEST(ReadFileLines, TheLastLineOfTheFinalBytes) {
    // The carriage return stays in "c\r", since removing it is the work of TrimLine.
    struct CASE {
        std::string content;
        std::string last;
    } cases[] = {
        {"a\r\nb\r\nc\r\n", "c\r"},
        {"a\nno break", "no break"},
        {"a\n\n", ""},
        {"", ""},
        {"\n", ""},
        {"single", "single"},
        // Only the final bytes are seen: a long last line gives its end.
        {"x\n" + std::string(12000, 'L'), std::string(kMaxLineBytes, 'L')},
        {std::string(12000, 'a') + "\nend\n", "end"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.content.substr(0, 20));
        EXPECT_EQ(LastLine(c.content), c.last);
    }
}

TEST(ReadFileLines, OptionsTrimTheEndFirstThenTheBeginning) {
    // Trimming stops at the first byte outside the chosen range. With 0x4 the end of " a \r\n"
    // stays, as a line feed is no blank; with 0x8 the blank after the a stops it. In 0x12 just bit
    // 1 counts, so control bytes go from the beginning.
    struct CASE {
        int32_t options;
        const char* text;
        const char* trimmed;
    } cases[] = {
        {0xC, " \t a b \t\r\n", " \t a b"},
        {0x0, " a \r\n", " a \r\n"},
        {0x4, " a \r\n", " a \r\n"},
        {0x4, " a  ", " a"},
        {0x8, " a \t\r\n", " a "},
        {0x12, "\t\x01 a \r\n", " a \r\n"},
        {0x1, "  \ta", "\ta"},
        {0x3, " \t a\n", "a\n"},
        {0xF, " \r\n ", ""},
        // The bytes from 128 up are never blank.
        {0xF, "\xA0x\xA0", "\xA0x\xA0"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.options);
        EXPECT_EQ(Trimmed(c.text, c.options), c.trimmed);
    }
}

/*
 * Checks the way of a log line from file to list row: splitting, filtering, scanning for offsets,
 * reading back and formatting. The file tests write a scratch log through LogFile, and most of
 * them compare what TextsNewestFirst returns, so the scan and the reading back are checked
 * together. The reader also has a test of its own, on pieces of a few bytes.
 */
#include "config/log_line_parser.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/test_support.h"

namespace {

struct LINE_CASE {
    const char* line;
    const char* text;  // null: not a log line
    int level;
};

TEST(ParseLogLine, SplitsAtTheFirstThreeBlanks) {
    const LINE_CASE cases[] = {
        {"2024-05-06 07:08:09 (Error) Copy 1: failed\r\n", "Copy 1: failed", LogLevelError},
        {"2024-05-06 07:08:09 (WARNING) careful", "careful", LogLevelWarning},
        {"2024-05-06 07:08:09 (info) a  b  c\n", "a  b  c", LogLevelInfo},
        {"2024-05-06 07:08:09 (Debug) other words read as info", "other words read as info", LogLevelInfo},
        {"2024-05-06 07:08:09 (Error) ", nullptr, 0},  // no message text
        {"2024-05-06 07:08:09 (Error)\r\n", nullptr, 0},
        {"2024-05-06 07:08:09", nullptr, 0},
        {"----------------------------------------------------------\r\n", nullptr, 0},
        {"", nullptr, 0},
    };
    for (const LINE_CASE& c : cases) {
        char line[200];
        // ParseLogLine writes into its argument, so each case is first copied into a writable
        // buffer.
        snprintf(line, sizeof line, "%s", c.line);
        DATE_TIME date;
        DATE_TIME time;
        int level = -1;
        const char* text = ParseLogLine(line, &date, &time, &level);
        if (c.text == nullptr) {
            EXPECT_EQ(nullptr, text) << c.line;
            continue;
        }
        ASSERT_NE(nullptr, text) << c.line;
        EXPECT_STREQ(c.text, text) << c.line;
        EXPECT_EQ(c.level, level) << c.line;
    }
}

TEST(ParseLogLine, DateAndTimeRecordsHoldOnlyTheirOwnFields) {
    char line[] = "2024-05-06 07:08:09 (Info) x";
    DATE_TIME date;
    DATE_TIME time;
    int level;
    ASSERT_NE(nullptr, ParseLogLine(line, &date, &time, &level));
    EXPECT_EQ(2024, date.year);
    EXPECT_EQ(5, date.month);
    EXPECT_EQ(6, date.day);
    EXPECT_EQ(0, date.hour + date.minute + date.second);
    EXPECT_EQ(7, time.hour);
    EXPECT_EQ(8, time.minute);
    EXPECT_EQ(9, time.second);
    EXPECT_EQ(0, time.year + time.month + time.day);
}

TEST(IsLevelShown, FollowsTheFlagOfItsLevel) {
    const LOG_FILTER filter = {1, 0, 7};
    EXPECT_TRUE(IsLevelShown(filter, LogLevelError));
    EXPECT_FALSE(IsLevelShown(filter, LogLevelWarning));
    EXPECT_TRUE(IsLevelShown(filter, LogLevelInfo));  // any nonzero flag
    // 0 is the level ParseLogLine leaves for a refused line, and 4 lies past the last level; both
    // reach the default branch.
    EXPECT_FALSE(IsLevelShown(filter, 0));
    EXPECT_FALSE(IsLevelShown(filter, 4));
}

// A log file in a scratch directory, open for reading.
class LogFile {
public:
    explicit LogFile(const std::string& content) {
        path_ = dir_.join("server.log");
        testsupport::WriteFile(path_, content);
        file_ = fopen(path_.c_str(), "rb");
        reader_.reset(new LOG_READER(file_));
    }
    // The body runs before the members are destroyed, so the file is closed while dir_ still
    // exists. reader_ does not own the file and closes nothing.
    ~LogFile() {
        if (file_ != nullptr) fclose(file_);
    }
    LOG_READER* get() const { return reader_.get(); }
    const std::string& path() const { return path_; }

private:
    testsupport::TempDir dir_;
    std::string path_;
    FILE* file_ = nullptr;
    std::unique_ptr<LOG_READER> reader_;
};

// Makes two passes: a scan that collects offsets oldest first, then single reads from the last
// offset to the first. With count 3, j = 0 takes offsets[2]. A line that no longer reads ends the
// loop, so the result can be shorter than count. Each text is copied into a std::string before its
// entry goes out of scope.
std::vector<std::string> TextsNewestFirst(LOG_READER* reader, const LOG_FILTER& filter, int32_t capacity = 100) {
    std::vector<int32_t> offsets(capacity);
    const int32_t count = CollectLogOffsets(reader, filter, offsets.data(), capacity);
    std::vector<std::string> texts;
    for (int32_t j = 0; j < count; ++j) {
        LOG_ENTRY entry;
        if (!ReadLogEntry(reader, offsets[count - 1 - j], &entry)) break;
        texts.push_back(entry.text);
    }
    return texts;
}

// The first two lines are 35 bytes each, so the lines begin at 0, 35 and 70. The row of dashes has
// no blank, does not parse and appears in no expected result.
const char kThreeLines[] =
    "2024-05-06 07:00:00 (Error) first\r\n"
    "2024-05-06 07:00:01 (Info) second\r\n"
    "2024-05-06 07:00:02 (Warning) third\r\n"
    "----------------------------------------------------------\r\n";

TEST(CollectLogOffsets, KeepsWhatPassesTheFilter) {
    struct CASE {
        LOG_FILTER filter;
        std::vector<std::string> texts;
    };
    const CASE cases[] = {
        {{1, 1, 1}, {"third", "second", "first"}},
        {{1, 1, 0}, {"third", "first"}},
        {{0, 0, 1}, {"second"}},
        {{0, 0, 0}, {}},
    };
    LogFile log(kThreeLines);
    for (const CASE& c : cases) {
        EXPECT_EQ(c.texts, TextsNewestFirst(log.get(), c.filter))
            << c.filter.errors << c.filter.warnings << c.filter.infos;
    }
}

TEST(CollectLogOffsets, EmptyFileAndFullTable) {
    LogFile empty("");
    int32_t offsets[2];
    EXPECT_EQ(0, CollectLogOffsets(empty.get(), {1, 1, 1}, offsets, 2));
    LogFile log(kThreeLines);
    // A full table ends the scan, so the two oldest lines are kept. The second begins at 19 + 1 +
    // 7 + 1 + 5 + 2 = 35: date and time, blank, level word, blank, "first", CR LF.
    EXPECT_EQ(2, CollectLogOffsets(log.get(), {1, 1, 1}, offsets, 2));
    EXPECT_EQ(0, offsets[0]);
    EXPECT_EQ(35, offsets[1]);  // later lines are not considered
}

TEST(CollectLogOffsets, TheRestOfAnOverlongLineIsNoLine) {
    // The tail beyond the first piece has blanks enough to look like a line.
    std::string longLine = "2024-05-06 07:00:00 (Error) ";
    while (longLine.size() < kLogPieceCapacity + 10) longLine += "word ";
    const std::string content = longLine + "\r\n2024-05-06 07:00:01 (Info) after\r\n";
    LogFile log(content);
    const std::vector<std::string> texts = TextsNewestFirst(log.get(), {1, 1, 1});
    ASSERT_EQ(2u, texts.size());
    EXPECT_EQ("after", texts[0]);
    // The first piece holds 1999 bytes, 28 of them the date, time and level word with their
    // blanks, which leaves 1971 for the text. The rest of the line, from byte 1999 on, adds no
    // third entry.
    EXPECT_EQ(kLogPieceCapacity - 1 - 28, static_cast<int>(texts[1].size()));
}

// A power cut can leave NUL bytes in the log. The line shows up to its first
// NUL; the line after it is a line of its own.
TEST(CollectLogOffsets, ANulByteEndsNeitherTheLineNorHidesTheNext) {
    // The NUL bytes are added as separate strings because a std::string made from a literal ends
    // at its first NUL. Four of the five lines come back: the one that starts with NUL bytes looks
    // empty to ParseLogLine, but its LF, the last of its 5 bytes, still marks where the next line
    // starts.
    const std::string content = std::string("2026-01-05 10:00:01 (Info) one\r\n") +
                                "2026-01-05 10:00:02 (Info) two " + std::string(1, '\0') + " rest\r\n" +
                                std::string(3, '\0') + "\r\n" +
                                "2026-01-05 10:00:03 (Error) three\r\n" +
                                "2026-01-05 10:00:04 (Warning) four\r\n";
    LogFile log(content);
    EXPECT_EQ((std::vector<std::string>{"four", "three", "two ", "one"}), TextsNewestFirst(log.get(), {1, 1, 1}));
}

// Thousands of lines across many blocks of the reader, each found again on
// the way back; the tail of the last block ends without a line feed.
TEST(CollectLogOffsets, EveryLineOfALogLargerThanTheReadersBlock) {
    std::string content;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i) {
        // The run of x, 0 to 96 long, varies the line lengths, so that block ends fall at
        // different places within a line.
        const std::string text = "entry " + std::to_string(i) + std::string(i % 97, 'x');
        content += "2026-01-05 10:00:00 (Info) " + text + (i < 4999 ? "\r\n" : "");
        expected.insert(expected.begin(), text);
    }
    // Guards the test itself: a shorter content would cross too few block ends to prove much.
    ASSERT_GT(content.size(), 4u * LOG_READER::kBlockSize);
    LogFile log(content);
    EXPECT_EQ(expected, TextsNewestFirst(log.get(), {1, 1, 1}, 10000));
}

TEST(LogReader, PiecesAndTheirLengths) {
    const std::string content = "ab\ncd" + std::string(1, '\0') + "e\n" + std::string(10, 'f');
    LogFile log(content);
    char piece[5];
    struct CASE {
        int32_t offset;
        int length;
        std::string bytes;
    };
    const CASE cases[] = {
        {0, 3, "ab\n"},
        {3, 4, std::string("cd") + '\0' + "e"},  // a full piece: capacity - 1 bytes
        {7, 1, "\n"},
        {8, 4, "ffff"},
        {16, 2, "ff"},  // the end of the file without a line feed
        {18, 0, ""},
        {40, 0, ""},
        {1, 2, "b\n"},  // backwards again
        {-1, -1, ""},
    };
    // The cases share one reader, and their order matters. The read at 40 lies past the 18 bytes
    // of content and leaves an empty block that starts there, so the read at 1 is a step backwards
    // and loads the block again from 0.
    for (const CASE& c : cases) {
        const int length = log.get()->ReadPiece(c.offset, piece, sizeof piece);
        EXPECT_EQ(c.length, length) << c.offset;
        if (length < 0) continue;
        EXPECT_EQ(c.bytes, std::string(piece, length)) << c.offset;
        EXPECT_EQ('\0', piece[length]) << c.offset;
    }
}

TEST(ReadLogEntry, AFileCutSinceTheScanEndsTheReading) {
    LogFile log(kThreeLines);
    int32_t offsets[10];
    const int32_t count = CollectLogOffsets(log.get(), {1, 1, 1}, offsets, 10);
    ASSERT_EQ(3, count);
    // The service clears its log between the two passes.
    testsupport::WriteFile(log.path(), "2024-05-06 08:00:00 (Info) new\r\n");
    FILE* reopened = fopen(log.path().c_str(), "rb");
    ASSERT_NE(nullptr, reopened);
    std::unique_ptr<LOG_READER> reader(new LOG_READER(reopened));
    // The new file has 32 bytes, while the old offsets are 0, 35 and 70. Both 70 and 35 lie past
    // its end and read nothing; 0 finds a line, though it is the new one.
    LOG_ENTRY entry;
    EXPECT_EQ(0, ReadLogEntry(reader.get(), offsets[2], &entry));
    EXPECT_EQ(0, ReadLogEntry(reader.get(), offsets[1], &entry));  // mid-line now
    EXPECT_EQ(1, ReadLogEntry(reader.get(), offsets[0], &entry));
    fclose(reopened);
}

TEST(FormatLogRow, ColumnsFromTheCatalogueTexts) {
    LOG_ENTRY entry;
    snprintf(entry.line, sizeof entry.line, "2024-05-06 07:08:09 (Warning) x");
    entry.text = ParseLogLine(entry.line, &entry.date, &entry.time, &entry.level);
    LOG_TEXTS texts = {"Fehler", "Warnung", "Info", "<dd>.<MM>.<yyyy>", "<HH>:<mm>:<ss>", "%d Eintraege"};
    LOG_ROW row;
    FormatLogRow(entry, texts, &row);
    EXPECT_STREQ("06.05.2024", row.date);
    EXPECT_STREQ("07:08:09", row.time);
    EXPECT_STREQ("Warnung", row.type);

    // A catalogue without the keys gives the keys themselves.
    LOG_TEXTS keys = {"Error", "Warning", "Info", "DateFormat", "TimeFormat", "EntriesFormat"};
    FormatLogRow(entry, keys, &row);
    EXPECT_STREQ("DateFormat", row.date);
    EXPECT_STREQ("Warning", row.type);
    entry.level = 0;
    FormatLogRow(entry, keys, &row);
    EXPECT_STREQ("", row.type);
}

TEST(FormatEntryCount, TheFormatIsNeverAPrintfPattern) {
    struct CASE {
        const char* format;
        const char* expected;
    };
    const CASE cases[] = {
        {"%d Eintraege", "3 Eintraege"},
        {"EntriesFormat", "EntriesFormat"},
        {"%s %n %d", "%s %n 3"},
    };
    for (const CASE& c : cases) {
        char out[20];
        // A printf function would look for arguments to %s and %n that nobody passed. Here both
        // come out as they went in, and only %d is replaced.
        FormatEntryCount(c.format, 3, out, sizeof out);
        EXPECT_STREQ(c.expected, out) << c.format;
    }
}

}  // namespace

/*
 * Pins the fixed text forms and the token formatter of the calendar. Parsing is checked field by
 * field, including odd separators and missing numbers; formatting is checked against literal text,
 * by parsing it back, and at small capacities. The token tests go through Tokens, except where the
 * buffer's own bounds are the subject. Records are compared through AllFields, so a field that
 * should have stayed or been cleared counts too.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/datetime.h"
#include "foundation/datetime_test_support.h"
#include "foundation/strings.h"

namespace {

// Each number passes one separator, so in "2024//06" the month meets the second slash and reads 0,
// and the day reads 6. In "2024--06" the second dash is still unread when the month starts, which
// makes it -6 and leaves nothing for the day.
TEST(ParseDateTime, AnyOneSeparatorAndMissingNumbers) {
    struct Case {
        const char* text;
        DATE_TIME expected;
    } const cases[] = {
        {"2024-5-6 7:8:9", MakeDateTime(2024, 5, 6, 7, 8, 9)},
        {"2024/05/06T07.08.09", MakeDateTime(2024, 5, 6, 7, 8, 9)},
        {"2024-05-06", MakeDateTime(2024, 5, 6)},
        {"abc", MakeDateTime(0, 0, 0)},
        {"", MakeDateTime(0, 0, 0)},
        {nullptr, MakeDateTime(0, 0, 0)},
        {"2024//06", MakeDateTime(2024, 0, 6)},
        {"2024--06", MakeDateTime(2024, -6, 0)},  // a separator may be read as a sign
    };
    for (const Case& c : cases) {
        // Starts with no field at 0, so one the parser fails to write shows up in the comparison.
        DATE_TIME dt = MakeDateTime(1, 2, 3, 4, 5, 6, 7);
        ParseDateTime(c.text, &dt);
        EXPECT_EQ(AllFields(dt), AllFields(c.expected)) << (c.text ? c.text : "(null)");
    }
}

// The millisecond goes from 6 to 0 with the time half, because ParseTimeText clears it;
// ParseDateText then changes the date alone.
TEST(ParseDateTime, DateAndTimeHalvesLeaveTheOtherHalf) {
    DATE_TIME dt = MakeDateTime(2000, 1, 2, 3, 4, 5, 6);
    ParseTimeText("13:14:15", &dt);
    EXPECT_EQ(AllFields(dt), AllFields(MakeDateTime(2000, 1, 2, 13, 14, 15, 0)));
    ParseDateText("2024.12.31", &dt);
    EXPECT_EQ(AllFields(dt), AllFields(MakeDateTime(2024, 12, 31, 13, 14, 15, 0)));
}

TEST(FormatDateTime, FixedFormsRoundTrip) {
    // All have millisecond 0: the text holds none, so any other value would not survive the round
    // trip.
    const DATE_TIME dates[] = {MakeDateTime(1600, 1, 1), MakeDateTime(2024, 2, 29, 23, 59, 59),
                               MakeDateTime(9999, 12, 31, 0, 0, 1), MakeDateTime(2024, 5, 6, 7, 8, 9)};
    for (const DATE_TIME& original : dates) {
        char text[32];
        FormatDateTime(&original, text, sizeof text);
        DATE_TIME back;
        ParseDateTime(text, &back);
        EXPECT_EQ(AllFields(back), AllFields(original)) << text;

        char date[16], time[16];
        FormatDateText(&original, date, sizeof date);
        FormatTimeText(&original, time, sizeof time);
        EXPECT_EQ(std::string(date) + " " + time, text);
        DATE_TIME halves = MakeDateTime(0, 0, 0);
        ParseDateText(date, &halves);
        ParseTimeText(time, &halves);
        EXPECT_EQ(AllFields(halves), AllFields(original));
    }
    DATE_TIME dt = MakeDateTime(2024, 5, 6, 7, 8, 9);
    char out[32];
    FormatDateTime(&dt, out, sizeof out);
    EXPECT_STREQ(out, "2024-05-06 07:08:09");
}

// Capacity counts the terminator: 8 leaves seven characters, "2024-05", 3 leaves "07", and 1
// leaves the empty string.
TEST(FormatDateTime, CutToCapacity) {
    DATE_TIME dt = MakeDateTime(2024, 5, 6, 7, 8, 9);
    char out[8];
    memset(out, 'x', sizeof out);
    FormatDateTime(&dt, out, 8);
    EXPECT_STREQ(out, "2024-05");
    FormatTimeText(&dt, out, 3);
    EXPECT_STREQ(out, "07");
    FormatDateText(&dt, out, 1);
    EXPECT_STREQ(out, "");
}

// The flat 30-day rule accepts 30 February and refuses 31 January. "abc" parses to year, month and
// day 0 and fails as a date.
TEST(IsValidDateTimeText, EveryMonthEndsAtThirty) {
    struct Case {
        const char* text;
        int valid;
    } const cases[] = {
        {"2024-01-31 10:00:00", 0}, {"2024-01-30 10:00:00", 1}, {"2024-02-30 10:00:00", 1},
        {"2024-01-30 24:00:00", 0}, {"1599-12-30 10:00:00", 0}, {"abc", 0},
        {"2024-01-30", 1},  // a missing time reads as midnight
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidDateTimeText(c.text), c.valid) << c.text;
}

// FormatDateByTokens rewrites its argument, so the pattern is copied first; 256 bytes hold the
// longest one used here, 104 characters.
std::string Tokens(const char* pattern, const DATE_TIME& dt) {
    char buffer[256];
    CopyBounded(buffer, pattern, sizeof buffer);
    FormatDateByTokens(buffer, sizeof buffer, &dt);
    return buffer;
}

// A name runs from '<' to the first '>', so "<<dd>>" holds the unknown name "<dd", which is copied
// with its brackets, and the last '>' follows as text. "<>" vanishes and turns off the tokens
// after it. On the 12-hour clock hour 0 shows as 12 and hour 13 as 01.
TEST(FormatDateByTokens, ReplacesKnownTokens) {
    const DATE_TIME morning = MakeDateTime(2024, 5, 6, 9, 30, 5);
    const DATE_TIME afternoon = MakeDateTime(2007, 11, 23, 13, 0, 0);
    const DATE_TIME midnight = MakeDateTime(2024, 1, 1, 0, 7, 0);
    struct Case {
        const char* pattern;
        const DATE_TIME* dt;
        const char* expected;
    } const cases[] = {
        {"<dd>.<MM>.<yyyy> <HH>:<mm>", &morning, "06.05.2024 09:30"},
        {"<d>/<M>/<yy> <ss>", &morning, "6/5/24 05"},
        {"<hh> <PM>", &afternoon, "01 PM"},
        {"<hh><pm>", &midnight, "12am"},
        {"<hh> <PM> <pm>", &morning, "09 AM am"},
        {"<yy>", &afternoon, "07"},
        {"<x>", &morning, "<x>"},
        {"<DD><Mm>", &morning, "<DD><Mm>"},  // names are case-sensitive
        {"<<dd>>", &morning, "<<dd>>"},
        {"<>x<dd>", &morning, "x<dd>"},
        {"<dd><>", &morning, "06"},
        {"a<dd", &morning, "a<dd"},
        {"<dd> <", &morning, "06 <"},
        {"", &morning, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Tokens(c.pattern, *c.dt), c.expected) << c.pattern;
}

// A name of 98 characters is still looked up, found unknown and copied whole. In the second
// pattern the first '>' is that of "<dd>", so the name measured is 99 + 3 = 102 characters; only
// its '<' is copied, and "<dd>" is later met on its own.
TEST(FormatDateByTokens, LongTokenIsText) {
    const DATE_TIME dt = MakeDateTime(2024, 5, 6);
    std::string name98(98, 'a');
    std::string name99(99, 'a');
    EXPECT_EQ(Tokens(("<" + name98 + ">").c_str(), dt), "<" + name98 + ">");
    // With 99 characters the '<' is plain text and reading goes on inside.
    EXPECT_EQ(Tokens(("<" + name99 + "<dd>").c_str(), dt), "<" + name99 + "06");
}

TEST(FormatDateByTokens, StaysWithinCapacity) {
    const DATE_TIME dt = MakeDateTime(2024, 5, 6);
    // A pattern that fills its buffer with no terminator: it is read only up
    // to capacity - 1 and terminated there; the guard byte stays.
    char buffer[9];
    // Capacity 8 with no terminator gives a length of 7, so "<dd>.<M" is read: the first token
    // becomes 06, and "<M" has no '>' left and stays text.
    memcpy(buffer, "<dd>.<MM>", 9);
    buffer[8] = '#';
    FormatDateByTokens(buffer, 8, &dt);
    EXPECT_STREQ(buffer, "06.<M");
    EXPECT_EQ(buffer[8], '#');

    char empty[2] = {'x', '#'};
    FormatDateByTokens(empty, 1, &dt);
    EXPECT_EQ(empty[0], '\0');
    EXPECT_EQ(empty[1], '#');
    FormatDateByTokens(nullptr, 10, &dt);
}

// A replacement is cut to the width of its token, brackets included: 123456 keeps three characters
// for "<d>" and four for "<dd>", and the year keeps six for "<yyyy>". "<yy>" takes the year modulo
// 100, here 0.
TEST(FormatDateByTokens, OutOfRangeFieldNeverOverrunsTheRestOfThePattern) {
    const DATE_TIME huge = MakeDateTime(-2000000000, 1, 123456);
    EXPECT_EQ(Tokens("<d>|<dd>|<yy>|<yyyy>", huge), "123|1234|00|-20000");
}

}  // namespace

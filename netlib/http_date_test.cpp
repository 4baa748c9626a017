/*
 * Parses a table of well-formed, odd and cut-off dates and compares the fields, then checks that a
 * null text clears the record and a null record is accepted.
 */
#include "netlib/http_date.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

struct DateCase {
    const char* text;
    HTTP_DATE_FIELDS want;  // year, month, weekday, day, hour, minute, second, ms
};

class HttpDateTable : public ::testing::TestWithParam<DateCase> {};

TEST_P(HttpDateTable, ReadsFields) {
    HTTP_DATE_FIELDS got;
    // A field the parser fails to write keeps this pattern and cannot pass for 0.
    memset(&got, 0x55, sizeof got);
    ParseHttpDate(GetParam().text, &got);
    const HTTP_DATE_FIELDS& w = GetParam().want;
    EXPECT_EQ(got.year, w.year);
    EXPECT_EQ(got.month, w.month);
    EXPECT_EQ(got.dayOfWeek, w.dayOfWeek);
    EXPECT_EQ(got.day, w.day);
    EXPECT_EQ(got.hour, w.hour);
    EXPECT_EQ(got.minute, w.minute);
    EXPECT_EQ(got.second, w.second);
    EXPECT_EQ(got.milliseconds, 0);
}

// In the hyphenated case "06-Nov-94" is one token, read as 6 up to the hyphen. The time then lands
// in the month's place and GMT in the year's, so all the later fields are 0.
INSTANTIATE_TEST_SUITE_P(
    Dates, HttpDateTable,
    ::testing::Values(
        DateCase{"Sun, 06 Nov 1994 08:49:37 GMT", {1994, 11, 0, 6, 8, 49, 37, 0}},
        DateCase{"sat, 31 dec 2039 23:59:59 GMT", {2039, 12, 6, 31, 23, 59, 59, 0}},
        DateCase{"Wed 01 Jan 2020 00:00:01", {2020, 1, 3, 1, 0, 0, 1, 0}},
        // The long weekday and hyphenated date of the older form match no name.
        DateCase{"Sunday, 06-Nov-94 08:49:37 GMT", {0, 0, 0, 6, 0, 0, 0, 0}},
        DateCase{"Sun, 06 Foo 1994 08:49:37 GMT", {1994, 0, 0, 6, 8, 49, 37, 0}},
        DateCase{"", {0, 0, 0, 0, 0, 0, 0, 0}},
        DateCase{"Sun,", {0, 0, 0, 0, 0, 0, 0, 0}}));

TEST(HttpDate, NullTextClearsFields) {
    HTTP_DATE_FIELDS got;
    memset(&got, 0x55, sizeof got);
    ParseHttpDate(nullptr, &got);
    EXPECT_EQ(got.year, 0);
    EXPECT_EQ(got.second, 0);
    ParseHttpDate("Sun, 06 Nov 1994 08:49:37 GMT", nullptr);
}

}  // namespace

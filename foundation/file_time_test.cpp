/*
 * Converts file times at the edges of the accepted range and compares every field of the result as
 * text. Values with the top bit set must give the cleared record.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/datetime.h"
#include "foundation/datetime_test_support.h"
#include "foundation/strings.h"

namespace {

TEST(FileTimeToDateTime, ConvertsToTheSecond) {
    struct Case {
        uint64_t fileTime;
        const char* expected;
    } const cases[] = {
        {0, "1601-1-1 0:0:0.0"},
        {9999999, "1601-1-1 0:0:0.0"},  // fractions of a second are dropped
        {116444736000000000ull, "1970-1-1 0:0:0.0"},
        {133536836960000000ull + 9999999, "2024-2-29 12:34:56.0"},
        {0x7FFFFFFFFFFFFFFFull, "30828-9-14 2:48:5.0"},
        {0x8000000000000000ull, "0-0-0 0:0:0.0"},
        {0xFFFFFFFFFFFFFFFFull, "0-0-0 0:0:0.0"},
    };
    for (const Case& c : cases) {
        DATE_TIME dt;
        // Nonzero values in all fields reveal one that the conversion fails to overwrite, such as
        // the millisecond.
        SetDateTime(&dt, 1, 2, 3, 4, 5, 6, 7);
        FileTimeToDateTime(c.fileTime, &dt);
        EXPECT_EQ(AllFields(dt), c.expected) << c.fileTime;
    }
}

}  // namespace

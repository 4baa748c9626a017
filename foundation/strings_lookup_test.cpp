// Substrings, version comparison, the simple case-sensitive wildcard and the
// sorted keyword tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/strings.h"

namespace {

// Start 6 equals the length of "abcdef" and start 7 lies beyond it; both give an empty part, as do
// a negative start and a negative count.
TEST(Substrings, MidLeftRight) {
    char out[16];
    struct Case {
        int start;
        int count;
        const char* expected;
    } mids[] = {
        {0, 3, "abc"}, {4, 10, "ef"}, {6, 1, ""}, {7, 1, ""}, {2, -1, ""}, {-1, 2, ""},
    };
    for (const Case& c : mids) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.count));
        MidPart("abcdef", c.start, c.count, out, sizeof out);
        EXPECT_STREQ(out, c.expected);
    }
    LeftPart(nullptr, 3, out, sizeof out);
    EXPECT_STREQ(out, "");
    RightPart("abcdef", 2, out, sizeof out);
    EXPECT_STREQ(out, "ef");
    // A count above the length takes the whole text and does not reach in front of it.
    RightPart("abcdef", 20, out, sizeof out);
    EXPECT_STREQ(out, "abcdef");
    RightPart("abcdef", -2, out, sizeof out);
    EXPECT_STREQ(out, "");

    // Source and target are one buffer here, so the length has to be known before the first write
    // and the move must allow overlap.
    char text[16] = "abcdef";
    MidPart(text, 2, 3, text, sizeof text);  // a part of its own buffer
    EXPECT_STREQ(text, "cde");
}

// The answer is counted from the beginning of the text and not from start, hence 4 for a search
// that begins at 2. From 5 only "c" is left, and a start beyond the terminator or below 0 gives
// -1.
TEST(Substrings, FindFrom) {
    EXPECT_EQ(FindFrom("abcabc", 0, "bc"), 1);
    EXPECT_EQ(FindFrom("abcabc", 2, "bc"), 4);
    EXPECT_EQ(FindFrom("abcabc", 5, "bc"), -1);
    EXPECT_EQ(FindFrom("abc", 4, "c"), -1);
    EXPECT_EQ(FindFrom("abc", -1, "a"), -1);
}

// "1.10" ranks above "1.9" because 10 is greater than 9, although '1' sorts before '9' as a
// character. A missing trailing field counts as 0, which makes "1.2" equal to "1.2.0". Each pair
// also runs swapped and must give the negated result.
TEST(CompareVersions, FieldsCompareAsNumbers) {
    struct Case {
        const char* a;
        const char* b;
        int result;
    } cases[] = {
        {"1.2", "1.2.0", 0}, {"1.10", "1.9", 1},     {"2.0", "10.0", -1},
        {"1..3", "1..4", 0}, {"1.2.3", "1.2.4", -1}, {"", nullptr, 0},
        {"1", "", 1},        {"1.x", "1.0", 0},      {"3.1.4159", "3.1.4159", 0},
    };
    for (const Case& c : cases) {
        // Only b may be null in this table; a goes into the trace text unchecked.
        SCOPED_TRACE(std::string(c.a) + " vs " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(CompareVersions(c.a, c.b), c.result);
        EXPECT_EQ(CompareVersions(c.b, c.a), -c.result);
    }
}

// Without a star both texts must end together, so "ab" against "abc" fails either way round. A '?'
// needs a character to stand for and does not match the end of the name.
TEST(MatchSimpleWildcard, StarTakesTheWholeRest) {
    struct Case {
        const char* name;
        const char* pattern;
        int result;
    } cases[] = {
        {"abc", "a*", 1},  {"abc", "*x", 1},   // the rest after '*' is never looked at
        {"abc", "a?c", 1}, {"abc", "A?c", 0},  // case counts
        {"ab", "abc", 0},  {"abc", "ab", 0},  {"", "*", 1}, {nullptr, nullptr, 1}, {"", "?", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " ~ " +
                     (c.pattern ? c.pattern : ""));
        EXPECT_EQ(MatchSimpleWildcard(c.name, c.pattern), c.result);
    }
}

// Builds keyword tables whose rows carry the values 1, 2, 3 and so on. No row has the value 0,
// which LookupValueByName answers for an absent name, so a hit and a miss cannot be confused.
class NameTables : public ::testing::Test {
protected:
    // Tables of every size up to 9, so that each halving of the search is
    // taken on an odd and an even number of rows.
    static std::vector<NAME_VALUE> Rows(int count) {
        // Must stay in ascending order, exact and without case, since the lookups bisect. Every
        // prefix of the list is then sorted as well.
        static const char* kNames[] = {"Days",    "Hours", "Minutes", "Months", "Quarters",
                                       "Seconds", "Weeks", "Years",   "Zones"};
        std::vector<NAME_VALUE> rows;
        for (int i = 0; i < count; ++i) rows.push_back({kNames[i], i + 1});
        return rows;
    }
};

TEST_F(NameTables, BisectionFindsEveryRowOfEverySize) {
    for (int count = 1; count <= 9; ++count) {
        std::vector<NAME_VALUE> rows = Rows(count);
        for (int i = 0; i < count; ++i) {
            SCOPED_TRACE(std::string(rows[i].name) + " in " + std::to_string(count));
            EXPECT_EQ(LookupValueByName(rows.data(), count, rows[i].name, 0), i + 1);
            // Compares addresses, so the very row must be found and not one with equal contents.
            EXPECT_EQ(FindRowByName(rows.data(), count, rows[i].name, 0), &rows[i]);
        }
        // The absent names fall before the first row, right behind "Days", just ahead of "Minutes"
        // as its prefix, and behind the last row.
        for (const char* absent : {"", "Aaa", "Dayz", "Minute", "Zzz"}) {
            SCOPED_TRACE(std::string(absent) + " absent from " + std::to_string(count));
            EXPECT_EQ(LookupValueByName(rows.data(), count, absent, 0), 0);
            EXPECT_EQ(FindRowByName(rows.data(), count, absent, 0), nullptr);
        }
    }
}

TEST_F(NameTables, CaseFlagAndNulls) {
    std::vector<NAME_VALUE> rows = Rows(8);
    EXPECT_EQ(LookupValueByName(rows.data(), 8, "weeks", 1), 7);
    EXPECT_EQ(LookupValueByName(rows.data(), 8, "weeks", 0), 0);
    EXPECT_EQ(LookupValueByName(nullptr, 8, "Weeks", 0), 0);
    EXPECT_EQ(LookupValueByName(rows.data(), 0, "Days", 0), 0);
    // FindRowByName refuses a null name, whereas LookupValueByName turns it into "" first, as the
    // last check of this test shows.
    EXPECT_EQ(FindRowByName(rows.data(), 8, nullptr, 0), nullptr);

    // The empty name sorts first. The search looks at "a", goes down to one row and finds the
    // value 5.
    const NAME_VALUE withEmpty[] = {{"", 5}, {"a", 6}};
    EXPECT_EQ(LookupValueByName(withEmpty, 2, nullptr, 0), 5);  // null reads as ""
}

TEST_F(NameTables, NameByValueTakesTheFirstRowInTableOrder) {
    const NAME_VALUE rows[] = {{"EQ", 1}, {"EQUAL", 1}, {"NE", 2}};
    // Starts with contents, so that a lookup which leaves the buffer alone is noticed.
    char out[8] = "junk";
    EXPECT_EQ(LookupNameByValue(rows, 3, 1, out, sizeof out), 0);
    EXPECT_STREQ(out, "EQ");
    EXPECT_EQ(LookupNameByValue(rows, 3, 2, out, sizeof out), 2);
    EXPECT_STREQ(out, "NE");
    EXPECT_EQ(LookupNameByValue(rows, 3, 3, out, sizeof out), -1);
    EXPECT_STREQ(out, "");
    // The miss above emptied the buffer; without a refill the null-table check would pass even if
    // nothing were written.
    CopyBounded(out, "junk", sizeof out);
    EXPECT_EQ(LookupNameByValue(nullptr, 3, 1, out, sizeof out), -1);
    EXPECT_STREQ(out, "");
}

}  // namespace

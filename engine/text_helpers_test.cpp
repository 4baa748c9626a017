/*
 * Checks the helpers at their edges: budgets that run out by a single byte, patterns holding zero
 * bytes, null arguments and the end marks of tables. The budget steps build on each other, because
 * each append leaves less for the next one, so their order must stay.
 */
#include "engine/text_helpers.h"

#include <gtest/gtest.h>

TEST(AppendWithEllipsis, EndsAFullListWithDotsAndLetsShorterItemsIn) {
    char list[10] = "";
    int budget = sizeof list;
    // Ten characters are not less than a budget of 10, but the three dots are, which leaves 7.
    EXPECT_EQ(AppendWithEllipsis(list, &budget, "", "abcdefghij"), -1);
    EXPECT_STREQ(list, "...");
    EXPECT_EQ(budget, 7);

    char names[12] = "";
    budget = sizeof names;
    EXPECT_EQ(AppendWithEllipsis(names, &budget, ", ", "ab"), 0);  // prefix charged, not written
    EXPECT_STREQ(names, "ab");
    EXPECT_EQ(budget, 8);
    // The 2 + 6 bytes are not less than 8. The prefix and dots take 5, which leaves 3, enough for
    // the single "x" that follows.
    EXPECT_EQ(AppendWithEllipsis(names, &budget, ", ", "cdefgh"), -1);
    EXPECT_STREQ(names, "ab, ...");
    EXPECT_EQ(budget, 3);
    EXPECT_EQ(AppendWithEllipsis(names, &budget, "", "x"), 0);
    EXPECT_STREQ(names, "ab, ...x");
    EXPECT_EQ(AppendWithEllipsis(names, &budget, ",", "y"), -1);  // budget 2: neither fits
    EXPECT_STREQ(names, "ab, ...x");
    EXPECT_EQ(AppendWithEllipsis(nullptr, &budget, ",", "y"), -1);
}

TEST(AppendWithEllipsis, OneBudgetSharedByTwoListsNeverOverrunsEither) {
    char first[8] = "";
    char second[8] = "";
    int budget = sizeof first;
    EXPECT_EQ(AppendWithEllipsis(first, &budget, ",", "abc"), 0);
    // The first list used 4 of the 8, so "defg" just misses and the dots leave 1. After that even
    // one character is refused, though the first buffer has free bytes.
    EXPECT_EQ(AppendWithEllipsis(second, &budget, "", "defg"), -1);
    EXPECT_STREQ(first, "abc");
    EXPECT_STREQ(second, "...");
    EXPECT_EQ(budget, 1);
    EXPECT_EQ(AppendWithEllipsis(first, &budget, "", "x"), -1);
    EXPECT_STREQ(first, "abc");
}

TEST(FindBytes, MatchesZeroBytesLikeAnyOther) {
    const unsigned char block[] = {'a', 0, 'b', 'a', 0, 'c'};
    const unsigned char pattern[] = {'a', 0, 'c'};
    // The try at 0 matches 'a' and the zero byte, then fails on 'b'.
    EXPECT_EQ(FindBytes(block, 6, pattern, 3), block + 3);
    // With 5 bytes the last possible start is 2, so the match at 3 is out of reach.
    EXPECT_EQ(FindBytes(block, 5, pattern, 3), nullptr);
    EXPECT_EQ(FindBytes(block, 2, pattern, 3), nullptr);
    EXPECT_EQ(FindBytes(block, 6, pattern, 0), nullptr);
    EXPECT_EQ(FindBytes(nullptr, 6, pattern, 1), nullptr);
}

TEST(TextHelpers, TrimmedNamesAndSmallConversions) {
    EXPECT_EQ(CompareTrimmedNoCase("  Copy Files\t", "copy files"), 0);
    EXPECT_EQ(CompareTrimmedNoCase(nullptr, " "), 0);
    EXPECT_LT(CompareTrimmedNoCase("a", "B"), 0);

    EXPECT_DOUBLE_EQ(TextToDouble(" -1.5e2xyz"), -150.0);
    EXPECT_DOUBLE_EQ(TextToDouble(nullptr), 0.0);
    char text[30] = "x";
    DoubleToText(2.5, text, sizeof text);
    EXPECT_STREQ(text, "");
    FormatVariableReference(" ", "Day", text, sizeof text);
    EXPECT_STREQ(text, "{Day}");
    FormatVariableReference("Sys", "Date.Day", text, sizeof text);
    EXPECT_STREQ(text, "{Sys.Date.Day}");

    const INT_PAIR pairs[] = {{1, 10}, {2, 20}, {-1, 0}};
    EXPECT_EQ(PairValueByKey(2, pairs), 20);
    EXPECT_EQ(PairValueByKey(3, pairs), -1);
    EXPECT_EQ(PairKeyByValue(10, pairs), 1);
    // The 0 stands only beside the closing key, where the search has already stopped.
    EXPECT_EQ(PairKeyByValue(0, pairs), -1);
    const int32_t values[] = {5, 7, 0};
    EXPECT_EQ(IndexOfValue(values, 7), 1);
    EXPECT_EQ(IndexOfValue(values, 0), -1);
}

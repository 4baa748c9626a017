/*
 * Tells a null text, which leaves no copy, from an empty one, which yields an allocated copy.
 */
#include "netlib/duplicate_text.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(DuplicateText, NullGivesNoCopyAndEmptyGivesEmptyCopy) {
    // Starts as non-null to show that the call itself resets it.
    char* copy = reinterpret_cast<char*>(1);
    EXPECT_EQ(DuplicateText(nullptr, &copy), 0);
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(DuplicateText("", &copy), 0);
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "");
    free(copy);
    EXPECT_EQ(DuplicateText("abc", &copy), 0);
    EXPECT_STREQ(copy, "abc");
    free(copy);
}

}  // namespace

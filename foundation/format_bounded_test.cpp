/*
 * Checks cut, empty and fitting output; six bytes hold just five characters of "1234-abcdef" and
 * the terminator.
 */
#include <gtest/gtest.h>

#include "foundation/strings.h"

TEST(FormatBounded, CutsToCapacityAndTerminates) {
    char out[6];
    EXPECT_EQ(FormatBounded(out, sizeof out, "%d-%s", 1234, "abcdef"), 5);
    EXPECT_STREQ(out, "1234-");
    EXPECT_EQ(FormatBounded(out, 1, "%s", "x"), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(FormatBounded(out, sizeof out, "%s", "ab"), 2);
    EXPECT_STREQ(out, "ab");
}

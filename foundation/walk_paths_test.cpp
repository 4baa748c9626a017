#include "foundation/walk_paths.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A walk path that does not fit must fail, never come back cut: a cut
// pattern would list another directory.
TEST(WalkPaths, TooLongFailsInsteadOfCutting) {
    char out[512];
    const std::string root = "C:\\" + std::string(504, 'r');  // 507 + "\*.*" = 511
    EXPECT_EQ(WalkSearchPattern(out, sizeof out, root.c_str(), nullptr), 1);
    EXPECT_EQ(std::string(out), root + "\\*.*");
    EXPECT_EQ(WalkSearchPattern(out, sizeof out, (root + "x").c_str(), nullptr), 0);
    EXPECT_STREQ(out, "");
    EXPECT_EQ(WalkSearchPattern(out, sizeof out, "C:\\r", "a\\b"), 1);
    EXPECT_STREQ(out, "C:\\r\\a\\b\\*.*");

    const std::string sub(509, 's');
    EXPECT_EQ(WalkRelativePath(out, sizeof out, sub.c_str(), "n"), 1);
    EXPECT_EQ(WalkRelativePath(out, sizeof out, sub.c_str(), "nn"), 0);
    EXPECT_EQ(WalkRelativePath(out, sizeof out, nullptr, "n"), 1);
    EXPECT_STREQ(out, "n");
}

}  // namespace

#include <gtest/gtest.h>

#include <string>

#include "foundation/system_info.h"

namespace {

std::string Names(const std::string& block, int capacity = 200) {
    char out[200];
    ListEnvironmentNamesFromBlock(block.c_str(), out, capacity);
    return out;
}

TEST(ListEnvironmentNames, ReadsEveryStringOfTheBlock) {
    using namespace std::string_literals;
    // The first string is a real variable when no hidden entry comes first.
    EXPECT_EQ(Names("ALPHA=1\0PATH=x\0\0"s), "ALPHA\tPATH\t");
    EXPECT_EQ(Names("=C:=C:\\\0PATH=x=y\0noequals\0 =blank\0TEMP=t\0\0"s), "PATH\tTEMP\t");
    EXPECT_EQ(Names("=C:=C:\\\0PATH=1\0TEMP=2\0\0"s, 6), "PATH\t");
    EXPECT_EQ(Names("\0"s), "");
}

}  // namespace

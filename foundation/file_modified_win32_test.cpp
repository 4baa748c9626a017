#include <gtest/gtest.h>

#include <string>

#include "foundation/datetime.h"
#include "tests/support/test_support.h"

namespace {

TEST(CompareFileModified, AgainstTimesBeforeAndAfterTheWrite) {
    testsupport::TempDir dir;
    std::string path = dir.join("aged.txt");
    ASSERT_TRUE(testsupport::WriteFile(path, "x"));
    DATE_TIME past, future;
    SetDateTime(&past, 2000, 1, 1, 0, 0, 0, 0);
    SetDateTime(&future, 9999, 12, 31, 23, 59, 59, 0);
    EXPECT_EQ(CompareFileModified(path.c_str(), &past), 1);
    EXPECT_EQ(CompareFileModified(path.c_str(), &future), -1);
    EXPECT_EQ(CompareFileModified("", &past), 0);
    EXPECT_EQ(CompareFileModified(nullptr, &past), 0);
    EXPECT_EQ(CompareFileModified(dir.join("missing.txt").c_str(), &future), 1);
}

}  // namespace

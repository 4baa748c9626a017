/*
 * Writes real files into a temporary directory and checks the age comparison and the time reading
 * against them, including the answers for empty, null and missing paths. The expected times are
 * far away or given a margin, so the tests do not depend on the exact moment of the write.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/clock.h"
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
    // Even against the far future a missing file answers 1, where an existing one gives -1.
    EXPECT_EQ(CompareFileModified(dir.join("missing.txt").c_str(), &future), 1);
}

TEST(ReadFileModified, GivesTheWriteTimeOrTellsTheFileIsMissing) {
    testsupport::TempDir dir;
    std::string path = dir.join("read.txt");
    ASSERT_TRUE(testsupport::WriteFile(path, "x"));
    DATE_TIME before, modified;
    GetUtcNow(&before);
    ASSERT_EQ(ReadFileModified(path.c_str(), &modified), 0);
    // Written a moment ago: within a minute of now, in UTC.
    DATE_TIME early = before;
    // The clock was read after the write, and file times lose their fractions, so modified may lie
    // before it.
    AddToDateTime(&early, 0, 0, 0, 0, 0, -60);
    EXPECT_GT(CompareDateTimes(&modified, &early), 0);
    EXPECT_EQ(ReadFileModified(dir.join("missing.txt").c_str(), &modified), 1);
    // A missing directory is a different Windows error from a missing file, but has the same
    // answer.
    EXPECT_EQ(ReadFileModified(dir.join("missing\\in.txt").c_str(), &modified), 1);
    EXPECT_EQ(ReadFileModified("", &modified), -1);
    EXPECT_EQ(ReadFileModified(nullptr, &modified), -1);
}

}  // namespace

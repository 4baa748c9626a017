#include <gtest/gtest.h>

#include <string>

#include "engine/object.h"
#include "engine/object_test_support.h"
#include "engine/run_context.h"
#include "foundation/clock.h"
#include "foundation/files.h"
#include "tests/support/test_support.h"

using objecttest::RECORDING_POOL;

namespace {

// Hour, minute and second have one digit each, so the expected 07:08:09 also checks the zero
// padding.
void FixedClock(int, DATE_TIME* dt) {
    *dt = DATE_TIME{6, 5, 2024, 7, 8, 9, 0};
}

// The destructor removes the fixed clock even when an ASSERT leaves the test early.
struct CLOCK_GUARD {
    CLOCK_GUARD() { SetClockForTesting(FixedClock); }
    ~CLOCK_GUARD() { SetClockForTesting(nullptr); }
};

}  // namespace

TEST(ProtocolFile, IsCreatedWithItsDirectoriesAndTakesTimedLines) {
    CLOCK_GUARD clock;
    testsupport::TempDir dir;
    RUN_CONTEXT context;
    ASSERT_EQ(context.SetTextVariable("Day", "d6"), 0);
    std::string path = dir.join("a\\b\\proto-{Day}.txt");
    std::string expanded = dir.join("a\\b\\proto-d6.txt");

    RECORDING_POOL pool;
    OBJECT object(&pool);
    object.SetAttributeByName("ProtocolFile", path.c_str());
    // Has to come before the open: without a context the name would be used as stored, with {Day}
    // in it.
    object.Execute(&context);
    object.OpenProtocolFile();
    ASSERT_EQ(pool.reports.size(), 1u);
    EXPECT_EQ(pool.reports[0].level, 4);
    EXPECT_EQ(pool.reports[0].key, "ProtocolFileCreated");
    EXPECT_EQ(pool.reports[0].insert1, expanded);

    // A key without a catalogue text is written as the key itself, which the expected line relies
    // on.
    object.WriteProtocolLine("NoSuchProtocolKey");
    object.WriteProtocolLine(" ");
    // Kill closes the file, so the line after it is dropped.
    object.Kill();
    object.WriteProtocolLine("AfterClose");
    EXPECT_EQ(testsupport::ReadFile(expanded), "07:08:09 NoSuchProtocolKey\r\n\r\n");

    // Each run writes the file anew.
    object.OpenProtocolFile();
    object.CloseProtocolFile();
    EXPECT_EQ(testsupport::ReadFile(expanded), "");
}

TEST(ProtocolFile, BlankNameOpensNothingAndAFailureDropsTheLines) {
    testsupport::TempDir dir;
    RECORDING_POOL pool;
    OBJECT blank(&pool);
    blank.SetAttributeByName("ProtocolFile", "  ");
    blank.OpenProtocolFile();
    blank.WriteProtocolLine("Anything");
    EXPECT_TRUE(pool.reports.empty());

    // A directory in the file's place cannot be opened for writing.
    OBJECT failing(&pool);
    failing.SetAttributeByName("ProtocolFile", dir.path().c_str());
    failing.OpenProtocolFile();
    ASSERT_EQ(pool.reports.size(), 1u);
    EXPECT_EQ(pool.reports[0].level, 3);
    EXPECT_EQ(pool.reports[0].key, "ProtocolFileCreateFailed");
    EXPECT_EQ(pool.reports[0].insert1, dir.path());
    // With no stream open, writing and closing must both do nothing.
    failing.WriteProtocolLine("Anything");
    failing.CloseProtocolFile();
}

TEST(ProtocolFile, APathThatDoesNotFitCreatesNoOtherFile) {
    testsupport::TempDir dir;
    RUN_CONTEXT context;
    ASSERT_EQ(context.SetTextVariable("Long", std::string(600, 'x').c_str()), 0);
    ASSERT_EQ(context.SetTextVariable("Line", "..\\..\\p", OriginOutside), 0);
    struct CASE {
        const char* what;
        std::string stored;
        RUN_CONTEXT* context;
        const char* key;
        std::string insert;
    };
    const CASE cases[] = {
        {"expanded past the buffer", dir.join("p-{Long}.txt"), &context, "ProtocolFileCreateFailed",
         dir.join("p-{Long}.txt")},
        {"stored past the buffer", dir.join(std::string(600, 'y') + ".txt"), nullptr, "ProtocolFileCreateFailed",
         dir.join(std::string(600, 'y') + ".txt")},
        {"led out of its folder by outside text", dir.join("logs\\{Line}.txt"), &context, "PathLeavesFolder",
         dir.join("logs\\..\\..\\p.txt")},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.what);
        RECORDING_POOL pool;
        OBJECT object(&pool);
        object.SetAttributeByName("ProtocolFile", c.stored.c_str());
        object.Execute(c.context);
        object.OpenProtocolFile();
        ASSERT_EQ(pool.reports.size(), 1u);
        EXPECT_EQ(pool.reports[0].level, 3);
        EXPECT_EQ(pool.reports[0].key, c.key);
        EXPECT_EQ(pool.reports[0].insert1, c.insert);
        object.WriteProtocolLine("Anything");
        object.CloseProtocolFile();
    }
    EXPECT_EQ(PathExists(dir.join("..\\p.txt").c_str()), 0);
    // Neither the unexpanded nor a cut name was created.
    char listing[4096];
    EXPECT_EQ(ListMatchingFiles(dir.path().c_str(), "*", '\n', listing, sizeof listing), 0);
}

#include "actions/write_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "tests/support/test_support.h"

using actiontest::REPORT_LOG;
using testsupport::ReadFile;

namespace {

class WriteFile : public ::testing::Test {
protected:
    // One run over the element's attributes; the context keeps a variable
    // "Kept" and the blob B = "a", NUL, "b".
    void Run(const std::string& attributes, const std::string& children) {
        // The log is both the action's owner and the place where its reports are looked up.
        action.reset(new ACTION_WRITE_FILE(&log));
        // A failed ASSERT leaves Run but not the test that called it, so the checks after the call
        // still execute.
        ASSERT_TRUE(actiontest::LoadObject(action.get(), "<WRITE-FILE Name=\"W\" " + attributes + ">" + children +
                                                             "</WRITE-FILE>"));
        action->Execute(&context);
        EXPECT_EQ(action->Poll(), PollEnd);
    }
    std::string File(const std::string& path) { return "<File>" + path + "</File>"; }
    // -2 means the variable is missing; the action itself stores -1 when it cannot tell the size.
    long FileSize() {
        VARIABLE* v = context.FindVariable("FileSize");
        return v != nullptr ? v->LongValue() : -2;
    }

    void SetUp() override {
        context.SetTextVariable("Kept", "1");
        context.SetTextVariable("Dir", dir.path().c_str());
        context.SetTextVariable("Line", "..\\escaped", OriginOutside);
        context.SetTextVariable("Name", "x'); --", OriginOutside);
        context.SetBlobVariable("B", "a\0b", 3);
    }

    testsupport::TempDir dir;
    REPORT_LOG log;
    RUN_CONTEXT context;
    // Declared last so that it is destroyed first, while the log it was given as owner still
    // exists.
    std::unique_ptr<ACTION_WRITE_FILE> action;
};

}  // namespace

TEST_F(WriteFile, CreateAndAppendWriteTheRawBytes) {
    const std::string path = dir.join("out.bin");
    // {B}x expands to the three bytes of B and an "x", so each run writes 4 bytes.
    const std::string bytes("a\0bx", 4);
    struct CASE {
        const char* mode;
        // The rows depend on their order, since they share one file: its size goes 4, 8, 12, then
        // back to 4 when "create" truncates it.
        std::string content;
    } cases[] = {
        {"create", bytes},
        {"append", bytes + bytes},
        {"append", bytes + bytes + bytes},
        {"create", bytes},
        // A mode of no name writes the file anew, as create does.
        {"bogus", bytes},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.mode);
        Run(std::string("Mode=\"") + c.mode + "\"", File(path) + "<Text>{B}x</Text>");
        EXPECT_EQ(ReadFile(path), c.content);
        EXPECT_EQ(context.ResultCode(), ResultOk);
        EXPECT_EQ(FileSize(), static_cast<long>(c.content.size()));
    }
    char name[1000];
    context.GetVariableText("FileName", name, sizeof name);
    EXPECT_EQ(name, path);
}

TEST_F(WriteFile, AnEmptyTextMakesAnEmptyFileOrLeavesOneAsItIs) {
    const std::string path = dir.join("{Kept}.txt");
    // There is no Text element here, yet opening the file for writing is enough to create it with
    // 0 bytes.
    Run("Mode=\"create\"", File(path));
    EXPECT_EQ(ReadFile(dir.join("1.txt")), "");
    EXPECT_EQ(FileSize(), 0);
    // The namespace is needed: inside the test, plain WriteFile names the fixture class.
    testsupport::WriteFile(dir.join("1.txt"), "keep");
    Run("Mode=\"append\"", File(path) + "<Text></Text>");
    EXPECT_EQ(ReadFile(dir.join("1.txt")), "keep");
    // No bytes are written, so the size is that of the old content, 4 for "keep".
    EXPECT_EQ(FileSize(), 4);
}

TEST_F(WriteFile, FailuresAreReportedAndTouchNoVariable) {
    struct CASE {
        std::string file;
        const char* key;
        std::string insert;
    } cases[] = {
        {"  ", "FileNameEmpty", ""},
        {dir.join("missing\\out.txt"), "FileExistsNot", dir.join("missing\\out.txt")},
        {dir.join(std::string(600, 'x')), "PathTooLong", dir.join(std::string(600, 'x'))},
        // A line from outside may not lead the file out of the pool's folder.
        {"{Dir}\\{Line}.txt", "PathLeavesFolder", dir.path() + "\\..\\escaped.txt"},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.key);
        log.Clear();
        context.SetResultCode(ResultNone);
        Run("ClearVars=\"1\"", File(c.file) + "<Text>some text</Text>");
        EXPECT_EQ(context.ResultCode(), ResultError);
        EXPECT_NE(context.FindVariable("Kept"), nullptr);
        EXPECT_EQ(context.FindVariable("FileName"), nullptr);
        auto reports = log.Reports();
        ASSERT_EQ(reports.size(), 1u);
        EXPECT_EQ(reports[0].key, c.key);
        EXPECT_EQ(reports[0].level, 3);
        EXPECT_EQ(reports[0].inserts[0], c.insert);
    }
    EXPECT_EQ(GetFileAttributesA((dir.path() + "\\..\\escaped.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

// A file name built from outside text is outside text itself: a later
// statement or path must treat it as such.
TEST_F(WriteFile, AFileNameBuiltFromOutsideTextCarriesTheMark) {
    const struct {
        const char* file;
        std::string path;
        VALUE_ORIGIN origin;
    } cases[] = {
        {"{Dir}\\{Name}.txt", dir.join("x'); --.txt"), OriginOutside},
        {"{Dir}\\own.txt", dir.join("own.txt"), OriginTaskPool},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Run("", File(c.file) + "<Text>t</Text>");
        EXPECT_EQ(context.ResultCode(), ResultOk);
        ASSERT_NE(context.FindVariable("FileName"), nullptr);
        EXPECT_EQ(ReadFile(c.path), "t");
        EXPECT_EQ(context.FindVariable("FileName")->Origin(), c.origin);
    }
}

TEST_F(WriteFile, ATextThatCannotBeMadeLeavesTheOldFileAsItWas) {
    const std::string path = dir.join("old.txt");
    testsupport::WriteFile(path, "old content");
    // Two thousand references to a megabyte each pass the bound of a text.
    std::string block(1 << 20, 'm');
    context.SetBlobVariable("Big", block.data(), static_cast<int32_t>(block.size()));
    std::string text;
    // 2100 times 1,048,576 bytes is 2,202,009,600, more than the 2,147,483,647 that an int32_t
    // count can hold.
    for (int i = 0; i < 2100; ++i) text += "{Big}";
    Run("", File(path) + "<Text>" + text + "</Text>");
    EXPECT_EQ(ReadFile(path), "old content");
    EXPECT_EQ(context.ResultCode(), ResultError);
    ASSERT_EQ(log.WithKey("TextNotExpanded").size(), 1u);
}

TEST_F(WriteFile, ClearVarsLeavesOnlyTheOutputs) {
    Run("ClearVars=\"1\" Qualifier=\"W1\"", File(dir.join("c.txt")) + "<Text>abc</Text>");
    EXPECT_EQ(context.FindVariable("Kept"), nullptr);
    ASSERT_NE(context.FindVariable("W1.FileSize"), nullptr);
    // The qualifier goes before the name with a dot, and "abc" gives the size 3.
    EXPECT_EQ(context.FindVariable("W1.FileSize")->LongValue(), 3);
    char outputs[200];
    action->ListOutputVariables(outputs, sizeof outputs);
    EXPECT_STREQ(outputs, "W1.FileName,string\tW1.FileSize,long");
}

#include "actions/read_file.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "foundation/strings.h"
#include "tests/support/test_support.h"

namespace {

std::string TextOf(RUN_CONTEXT& context, const char* name) {
    // Large enough for the longest line of 9999 bytes with its terminating zero.
    char buffer[12000];
    if (context.GetVariableText(name, buffer, sizeof buffer) < 0) return "(missing)";
    return buffer;
}

class ReadFile : public ::testing::Test {
protected:
    void SetUp() override {
        abc = dir.join("abc.txt");
        // Nine bytes in three lines; the tests count on both numbers.
        ASSERT_TRUE(testsupport::WriteFile(abc, "a\r\nb\r\nc\r\n"));
    }
    void Start(const std::vector<std::pair<const char*, std::string>>& attributes) {
        // Attributes not named here keep their values from an earlier Start on the same action.
        for (const auto& a : attributes) action.SetAttributeByName(a.first, a.second.c_str());
        action.Reset();
        action.Execute(&context);
    }
    // The answers of the polls until the run ends, with the line numbers and
    // contents delivered.
    std::vector<std::string> Deliveries() {
        std::vector<std::string> seen;
        // The bound ends the test with a wrong list, rather than never, should the action not stop
        // delivering.
        for (int i = 0; i < 20; ++i) {
            int answer = action.Poll();
            if (answer != PollMulti) {
                seen.push_back(answer == PollEnd ? "end" : "other");
                break;
            }
            seen.push_back(TextOf(context, "LineNr") + ":" + TextOf(context, "LineContent"));
        }
        return seen;
    }

    // Declared first and so destroyed last: the action closes its file before the directory object
    // goes.
    testsupport::TempDir dir;
    std::string abc;
    actiontest::REPORT_LOG log;
    ACTION_READ_FILE action{&log};
    RUN_CONTEXT context;
};

using Lines = std::vector<std::string>;

}  // namespace

TEST_F(ReadFile, TheWholeFileAsABlob) {
    // Given in capitals to show that mode names are matched without regard to case.
    Start({{"File", abc}, {"Mode", "ENTIRE"}});
    EXPECT_EQ(context.ResultCode(), ResultOk);
    EXPECT_EQ(TextOf(context, "FileSize"), "9");
    VARIABLE* content = context.FindVariable("FileContent");
    ASSERT_NE(content, nullptr);
    EXPECT_EQ(content->Type(), VarBlob);
    // Content from a file must be marked as coming from outside, so that braces in it are not
    // expanded later.
    EXPECT_EQ(content->Origin(), OriginOutside);
    char bytes[16];
    ASSERT_EQ(context.GetVariableBytes("FileContent", bytes, sizeof bytes), 9);
    EXPECT_EQ(std::string(bytes, 9), "a\r\nb\r\nc\r\n");
    EXPECT_EQ(TextOf(context, "FileName"), abc);
    // The whole file was read during Execute, so nothing is left to poll.
    EXPECT_EQ(action.Poll(), PollEnd);
}

TEST_F(ReadFile, FirstAndLastLineTrimmedByTheOptions) {
    std::string noBreak = dir.join("nobreak.txt");
    ASSERT_TRUE(testsupport::WriteFile(noBreak, "one\ntwo  "));
    std::string twoFeeds = dir.join("feeds.txt");
    ASSERT_TRUE(testsupport::WriteFile(twoFeeds, "x\n\n"));
    std::string empty = dir.join("empty.txt");
    ASSERT_TRUE(testsupport::WriteFile(empty, ""));
    // The rows with abc.txt show the default equal to C, while 0 keeps the line end. With 0x8 the
    // two blanks after "two" stay, since that option removes control bytes and not blanks. An
    // empty file has an empty first and last line and is no error.
    struct CASE {
        const char* mode;
        std::string file;
        const char* options;  // null: the default
        const char* line;
    } cases[] = {
        {"firstline", abc, nullptr, "a"},
        {"firstline", abc, "0", "a\r\n"},
        {"firstline", abc, "C", "a"},
        {"lastline", abc, nullptr, "c"},
        {"lastline", noBreak, nullptr, "two"},
        {"lastline", noBreak, "0x8", "two  "},
        {"lastline", twoFeeds, nullptr, ""},
        {"lastline", empty, nullptr, ""},
        {"firstline", empty, nullptr, ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + " " + c.file + " " + (c.options ? c.options : "-"));
        // A new action for each row, so that a row without options gets the default and not the
        // options of the row before.
        ACTION_READ_FILE fresh(&log);
        RUN_CONTEXT run;
        fresh.SetAttributeByName("Mode", c.mode);
        fresh.SetAttributeByName("File", c.file.c_str());
        if (c.options != nullptr) fresh.SetAttributeByName("Options", c.options);
        fresh.Execute(&run);
        EXPECT_EQ(run.ResultCode(), ResultOk);
        EXPECT_EQ(TextOf(run, "LineContent"), c.line);
        EXPECT_EQ(TextOf(run, "LineSize"), std::to_string(strlen(c.line)));
        EXPECT_EQ(run.FindVariable("LineContent")->Origin(), OriginOutside);
        EXPECT_EQ(fresh.Poll(), PollEnd);
    }
}

TEST_F(ReadFile, TheLastLineOfALongFileComesFromItsFinalBytes) {
    std::string big = dir.join("big.txt");
    ASSERT_TRUE(testsupport::WriteFile(big, std::string(12000, 'L')));
    Start({{"File", big}, {"Mode", "lastline"}});
    // The last line has 12000 bytes, but one line buffer holds 9999 of them.
    EXPECT_EQ(TextOf(context, "LineSize"), "9999");
}

TEST_F(ReadFile, ALineRangeDeliversOneLinePerPoll) {
    struct CASE {
        const char* from;
        const char* to;
        Lines deliveries;
        int32_t result;
    } cases[] = {
        {"2", "3", {"2:b", "3:c", "end"}, ResultOutOfData},
        {"1", "1", {"1:a", "end"}, ResultOutOfData},
        {"2", "9", {"2:b", "3:c", "end"}, ResultOutOfData},
        {"3", "2", {"end"}, ResultOutOfData},
        {"4", "9", {"end"}, ResultOutOfData},
        // The file ends before the first wanted line: no line, no OutOfData.
        {"5", "9", {"end"}, ResultOk},
        // Numbering starts at the first line's number LineFrom.
        {"-1", "0", {"-1:a", "0:b", "end"}, ResultOutOfData},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::string(c.from) + "-" + c.to);
        // The context is shared by the rows, and a line left from an earlier row would hide that
        // nothing was delivered.
        context.ClearVariables();
        Start({{"File", abc}, {"Mode", "linerange"}, {"LineFrom", c.from}, {"LineTo", c.to}});
        EXPECT_EQ(Deliveries(), c.deliveries);
        EXPECT_EQ(context.ResultCode(), c.result);
        if (c.result == ResultOk) {
            EXPECT_EQ(TextOf(context, "LineContent"), "(missing)");
        }
        // Once ended the file is closed: it can be removed.
        EXPECT_EQ(action.Poll(), PollEnd);
    }
    EXPECT_EQ(DeleteFileA(abc.c_str()), TRUE);
}

TEST_F(ReadFile, KillAndANewRunCloseTheOpenFile) {
    Start({{"File", abc}, {"Mode", "linerange"}, {"LineFrom", "1"}, {"LineTo", "3"}});
    EXPECT_EQ(action.Poll(), PollMulti);
    action.Kill();
    EXPECT_EQ(action.Poll(), PollEnd);
    // Windows does not delete a file that is still held open without delete sharing, so success
    // shows that Kill closed it with two lines undelivered.
    EXPECT_EQ(DeleteFileA(abc.c_str()), TRUE);

    std::string other = dir.join("other.txt");
    ASSERT_TRUE(testsupport::WriteFile(other, "1\n2\n3\n"));
    // Mode and limits stay from the first Start, so this is again a range from 1 to 3.
    Start({{"File", other}});
    EXPECT_EQ(action.Poll(), PollMulti);
    RUN_CONTEXT second;
    action.SetAttributeByName("LineFrom", "3");
    // Called without Reset, so Execute itself has to close the file that the first run left open
    // after one line.
    action.Execute(&second);
    EXPECT_EQ(action.Poll(), PollMulti);
    // The line lands in the context of the newer run, not in the one the action was first started
    // with.
    EXPECT_EQ(TextOf(second, "LineContent"), "3");
    EXPECT_EQ(action.Poll(), PollEnd);
    EXPECT_EQ(DeleteFileA(other.c_str()), TRUE);
}

TEST_F(ReadFile, FailuresReportAndEndWithError) {
    std::string longName = dir.join(std::string(600, 'n'));
    struct CASE {
        const char* file;
        const char* mode;
        const char* key;
        std::string insert;
        std::string fileName;
    } cases[] = {
        {"  ", "entire", "FileNameEmpty", "  ", "  "},
        {"{Nothing}", "entire", "FileNameEmpty", "", ""},
        {"{Dir}\\missing.txt", "entire", "ErrnoFileExistsNot", dir.join("missing.txt"), dir.join("missing.txt")},
        // A missing file is told before a bad mode.
        {"{Dir}\\missing.txt", "sideways", "ErrnoFileExistsNot", dir.join("missing.txt"), dir.join("missing.txt")},
        {"{Dir}\\abc.txt", "sideways", "ReadFileBadMode", "", dir.join("abc.txt")},
        // A directory exists but cannot be opened as a file.
        {"{Dir}", "firstline", "FileShare", dir.path(), dir.path()},
        // A path too long for its buffer is refused, not cut.
        {longName.c_str(), "entire", "PathTooLong", longName, ""},
        // A line from outside may not lead the path out of the pool's folder.
        {"{Dir}\\{Line}", "entire", "PathLeavesFolder", dir.path() + "\\..\\abc.txt", ""},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.key);
        actiontest::REPORT_LOG reports;
        ACTION_READ_FILE fresh(&reports);
        RUN_CONTEXT run;
        run.SetTextVariable("Dir", dir.path().c_str());
        run.SetTextVariable("Line", "..\\abc.txt", OriginOutside);
        fresh.SetAttributeByName("File", c.file);
        fresh.SetAttributeByName("Mode", c.mode);
        fresh.Execute(&run);
        EXPECT_EQ(run.ResultCode(), ResultError);
        ASSERT_EQ(reports.Reports().size(), 1u);
        EXPECT_EQ(reports.Reports()[0].key, c.key);
        EXPECT_EQ(reports.Reports()[0].level, 3);
        EXPECT_EQ(reports.Reports()[0].inserts[0], c.insert);
        EXPECT_EQ(TextOf(run, "FileName"), c.fileName);
        EXPECT_EQ(fresh.Poll(), PollEnd);
    }
}

TEST_F(ReadFile, ALockedFileIsNotRead) {
    // The share mode 0 refuses every other open while this handle lives.
    HANDLE locked = CreateFileA(abc.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    Start({{"File", abc}, {"Mode", "firstline"}});
    // Released only now, since the lock must hold while Execute tries to open the file.
    CloseHandle(locked);
    EXPECT_EQ(context.ResultCode(), ResultError);
    EXPECT_TRUE(log.Has("FileShare"));
}

TEST_F(ReadFile, AttributesAndOutputList) {
    ASSERT_TRUE(actiontest::LoadObject(
        &action, "<READ-FILE Mode=\"LastLine\"><File>C:\\x.txt</File><LineFrom>4</LineFrom>"
                 "<Options>0x12</Options></READ-FILE>"));
    char text[300];
    action.GetAttributeText(ReadFileAttrMode, text, sizeof text);
    EXPECT_STREQ(text, "lastline");
    action.GetAttributeText(ReadFileAttrOptions, text, sizeof text);
    EXPECT_STREQ(text, "0x12");
    action.GetAttributeText(ReadFileAttrLineTo, text, sizeof text);
    // LineTo was not in the XML, so its default shows.
    EXPECT_STREQ(text, "1");
    action.ListOutputVariables(text, sizeof text);
    // Pairs of name and type, parted by tabs, with the file name last.
    EXPECT_STREQ(text, "LineContent,string\tLineSize,long\tFileName,string");
    action.SetAttributeByName("Mode", "linerange");
    action.ListOutputVariables(text, sizeof text);
    EXPECT_STREQ(text, "LineContent,string\tLineSize,long\tLineNr,long\tFileName,string");
    // Setting an unknown mode drops the line variables from the list and leaves the one that does
    // not depend on the mode.
    action.SetAttributeByName("Mode", "bogus");
    action.ListOutputVariables(text, sizeof text);
    EXPECT_STREQ(text, "FileName,string");

    XML_DOCUMENT document;
    // The action still has the unknown mode here, and saving succeeds all the same.
    ASSERT_EQ(action.SaveToElement(document.RootElement()), 0);
    XML_ELEMENT* root = document.RootElement();
    EXPECT_STREQ(root->ElementName(), "READ-FILE");
    root->ChildText("Options", text, sizeof text);
    // Options are saved in the hexadecimal form they were loaded in.
    EXPECT_STREQ(text, "0x12");
}

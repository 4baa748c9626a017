/*
 * Runs the rename action on real files in temporary directories and checks the names left on disk,
 * the reports, the output variables and the result code. The fixture's Run builds the element from
 * text, loads it into a new action, executes it and waits for the worker's end, so the checks
 * after it see a finished run. The log is shared by all runs of one test, so a test that runs
 * several cases clears it before each. The last tests need no run: one kills an idle action, one
 * saves an element and loads it back.
 */
#include "actions/rename_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_element.h"
#include "tests/support/file_tree_win32.h"
#include "tests/support/test_support.h"

using actiontest::REPORT;
using actiontest::REPORT_LOG;
using testsupport::TempDir;
using testsupport::MakeFile;

namespace {


// The names go into the XML as they are, without escaping, so they must not hold quotes,
// ampersands or angle brackets.
std::string Dirs(const std::vector<std::string>& names) {
    std::string rows = "<DIRECTORIES>";
    for (const std::string& n : names) rows += "<DIR Name=\"" + n + "\"/>";
    return rows + "</DIRECTORIES>";
}

// Keeps the order of the pairs, which matters because the first matching row decides.
std::string Patterns(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string rows = "<FILES>";
    for (const auto& p : pairs) rows += "<FILE Old=\"" + p.first + "\" New=\"" + p.second + "\"/>";
    return rows + "</FILES>";
}

// The names in the directory (files and subdirectories), with the case they have.
std::set<std::string> Names(const std::string& directory) {
    // A directory that cannot be listed gives an empty set, the same as an empty one.
    std::set<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE find = FindFirstFileA((directory + "\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return names;
    do {
        // Drops the entries for the directory itself and its parent. It also drops any name that
        // begins with a dot, so no test file may have such a name.
        if (data.cFileName[0] != '.') names.insert(data.cFileName);
    } while (FindNextFileA(find, &data));
    FindClose(find);
    return names;
}

// Gives -1 when the variable does not exist, which keeps an output that was never stored apart
// from a count of 0.
long OutputLong(RUN_CONTEXT& context, const char* name) {
    VARIABLE* v = context.FindVariable(name);
    return v != nullptr ? v->LongValue() : -1;
}

class RenameFiles : public ::testing::Test {
protected:
    void SetUp() override { CreateDirectoryA(top.c_str(), nullptr); }
    // Returns -1 when the element does not load, so a comparison with PollEnd also covers the
    // loading. Without a context argument the run stores its results in own.
    int Run(const std::string& children, RUN_CONTEXT* context = nullptr) {
        action.reset(new ACTION_RENAME_FILES(&log));
        if (!actiontest::LoadObject(action.get(), "<RENAME-FILES Name=\"Ren\">" + children + "</RENAME-FILES>"))
            return -1;
        action->Execute(context != nullptr ? context : &own);
        return actiontest::WaitForEnd(action.get());
    }
    std::string Stats() {
        // Gives renamed/collected as text, or none unless there is exactly one such report.
        auto stats = log.WithKey("StatsRenameFiles");
        return stats.size() == 1 ? stats[0].inserts[0] + "/" + stats[0].inserts[1] : "none";
    }

    // The order of these members matters. top is made from dir, and action stands last so that it
    // is destroyed before the log and the context it was given.
    TempDir dir;
    std::string top = dir.join("top");
    REPORT_LOG log;
    RUN_CONTEXT own;
    std::unique_ptr<ACTION_RENAME_FILES> action;
};

}  // namespace

// A star in the new pattern stands for all that lies between the first and the last star of the
// old one: a*b*c on axxbyyc covers xxbyy, and *-* uses it twice. An old pattern without a star
// covers nothing, so a?c with old-* gives just old-.
TEST_F(RenameFiles, PatternPairsGiveTheNewNames) {
    struct CASE {
        std::vector<std::string> files;
        std::vector<std::pair<std::string, std::string>> patterns;
        std::set<std::string> after;
    } cases[] = {
        {{"report.txt", "other.doc"}, {{"*.txt", "*.bak"}}, {"report.bak", "other.doc"}},
        {{"x1.doc", "X2.DOC", "z.doc"}, {{"x*.*", "y*.*"}}, {"y1.doc", "y2.DOC", "z.doc"}},
        {{"a.b", "README"}, {{"*.*", "*.old"}}, {"a.b.old", "README"}},
        {{"axxbyyc"}, {{"a*b*c", "*-*"}}, {"xxbyy-xxbyy"}},
        {{"abc"}, {{"a?c", "old-*"}}, {"old-"}},
        // The first matching row decides.
        {{"f.txt"}, {{"*.txt", "first-*"}, {"f*", "second-*"}}, {"first-f"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.patterns[0].first);
        // A new directory for each case keeps the files of one case out of the names expected in
        // the next.
        TempDir scratch;
        for (const std::string& f : c.files) MakeFile(scratch.join(f));
        log.Clear();
        ASSERT_EQ(Run(Dirs({scratch.path()}) + Patterns(c.patterns)), PollEnd);
        EXPECT_EQ(Names(scratch.path()), c.after);
        EXPECT_EQ(own.ResultCode(), ResultOk);
    }
}

TEST_F(RenameFiles, ReportsCountsAndOutputs) {
    MakeFile(top + "\\a.txt");
    CreateDirectoryA((top + "\\sub").c_str(), nullptr);
    MakeFile(top + "\\sub\\b.txt");
    // SubDirs is not set here, so b.txt being renamed also shows that subdirectories are walked by
    // default.
    ASSERT_EQ(Run("<Qualifier>R</Qualifier>" + Dirs({top}) + Patterns({{"*.txt", "*.bak"}})), PollEnd);
    // Files in subdirectories keep their subdirectory.
    EXPECT_EQ(Names(top), (std::set<std::string>{"a.bak", "sub"}));
    EXPECT_EQ(Names(top + "\\sub"), (std::set<std::string>{"b.bak"}));
    auto renamed = log.WithKey("FileRenamed");
    ASSERT_EQ(renamed.size(), 2u);
    EXPECT_EQ(renamed[0].level, 4);
    std::set<std::string> pairs;
    // Collected as a set, so the test does not depend on the order in which the walk meets the two
    // files.
    for (const REPORT& r : renamed) pairs.insert(r.inserts[0] + ">" + r.inserts[1]);
    EXPECT_EQ(pairs, (std::set<std::string>{top + "\\a.txt>" + top + "\\a.bak",
                                            top + "\\sub\\b.txt>" + top + "\\sub\\b.bak"}));
    EXPECT_EQ(OutputLong(own, "R.FilesRenamed"), 2);
    EXPECT_EQ(OutputLong(own, "R.FilesNotRenamed"), 0);
    EXPECT_EQ(Stats(), "2/2");
    EXPECT_EQ(log.WithKey("StatsRenameFiles")[0].level, 2);
}

TEST_F(RenameFiles, FailedRenamesAreReportedAndGiveError) {
    struct CASE {
        std::vector<std::string> files;
        std::vector<std::string> dirs;
        std::string oldPattern;
        std::string newPattern;
        std::set<std::string> after;
        long failed;
    } cases[] = {
        // A "?" cannot stand in a file name.
        {{"q.txt"}, {}, "*.txt", "*?.txt", {"q.txt"}, 1},
        // Into a subdirectory that exists, not into one that does not.
        {{"d.csv"}, {"archive"}, "*.csv", "archive\\*.csv", {"archive"}, 0},
        {{"d.csv"}, {}, "*.csv", "archive\\*.csv", {"d.csv"}, 1},
        // Two files onto one name: the second finds the target there.
        {{"a1.txt", "a2.txt"}, {}, "a?.txt", "same.txt", {"same.txt", "a2.txt"}, 1},
        // A target that is a file not yet renamed is not overwritten.
        {{"1.log", "2.log"}, {}, "*.log", "2.log", {"1.log", "2.log"}, 1},
    };
    // In the 2.log case both files get the same target. The move of 1.log finds it taken, while
    // 2.log moves onto its own name and counts as renamed, so one failure is expected. The
    // same.txt case relies on a1.txt being collected before a2.txt.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.newPattern);
        TempDir scratch;
        for (const std::string& d : c.dirs) CreateDirectoryA(scratch.join(d).c_str(), nullptr);
        for (const std::string& f : c.files) MakeFile(scratch.join(f));
        log.Clear();
        // A context for each case, so that a count left by an earlier case cannot be read as this
        // one's.
        RUN_CONTEXT context;
        ASSERT_EQ(Run(Dirs({scratch.path()}) + Patterns({{c.oldPattern, c.newPattern}}), &context), PollEnd);
        EXPECT_EQ(Names(scratch.path()), c.after);
        EXPECT_EQ(OutputLong(context, "FilesNotRenamed"), c.failed);
        // All these files pass the collecting and fail only at the move, so there is one report
        // for each failed file.
        EXPECT_EQ(log.WithKey("RenameFileFailed").size(), static_cast<size_t>(c.failed));
        EXPECT_EQ(context.ResultCode(), c.failed != 0 ? ResultError : ResultOk);
    }
    // One more run with a missing subdirectory, to check the level of the report and that it names
    // both the old and the new path.
    TempDir scratch;
    MakeFile(scratch.join("d.csv"));
    log.Clear();
    ASSERT_EQ(Run(Dirs({scratch.path()}) + Patterns({{"*.csv", "archive\\*.csv"}})), PollEnd);
    auto failed = log.WithKey("RenameFileFailed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, 3);
    EXPECT_EQ(failed[0].inserts[0], scratch.join("d.csv"));
    EXPECT_EQ(failed[0].inserts[1], scratch.join("archive\\d.csv"));
}

TEST_F(RenameFiles, WithoutPatternsOrListedFilesNothingHappens) {
    MakeFile(top + "\\a.txt");
    // The list holds a real directory, one that does not exist and a file in place of a directory,
    // and there is no pattern row. None of these makes the run fail.
    ASSERT_EQ(Run(Dirs({top, dir.join("missing"), top + "\\a.txt"})), PollEnd);
    EXPECT_EQ(Names(top), (std::set<std::string>{"a.txt"}));
    EXPECT_EQ(own.ResultCode(), ResultOk);
    EXPECT_EQ(Stats(), "0/0");
}

// A new name that does not fit its path is refused rather than cut, which
// would give the file a name that the pattern does not say.
TEST_F(RenameFiles, ANewPathThatDoesNotFitIsRefused) {
    MakeFile(top + "\\a.txt");
    // The star gives a, so the new path is top, a backslash, a, the run of n and .txt: 526
    // characters however long top is.
    const std::string longNew = "*" + std::string(520 - top.size(), 'n') + ".txt";
    RUN_CONTEXT context;
    ASSERT_EQ(Run(Dirs({top}) + Patterns({{"*.txt", longNew}}), &context), PollEnd);
    EXPECT_EQ(Names(top), (std::set<std::string>{"a.txt"}));
    auto reports = log.WithKey("PathTooLong");
    // The file is refused while collecting, so it counts as not renamed although no move was
    // tried.
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, 3);
    EXPECT_EQ(OutputLong(context, "FilesNotRenamed"), 1);
    EXPECT_EQ(context.ResultCode(), ResultError);
}

TEST_F(RenameFiles, ABlankRowIsRefused) {
    MakeFile(top + "\\a.txt");
    RUN_CONTEXT context;
    // The variable makes {Nothing} a row that is blank only once it is expanded. The pattern used
    // below is one that no file should match, so a walk of the wrong directory would rename
    // nothing.
    context.SetTextVariable("Nothing", "");
    // Only the second row walks; the blank ones would stand for the drive root.
    ASSERT_EQ(Run(Dirs({"{Nothing}", top}) + Patterns({{"plm-none-*.none", "*"}}), &context), PollEnd);
    auto refused = log.WithKey("DirectoryNameEmpty");
    ASSERT_EQ(refused.size(), 1u);
    // The insert is the number of the refused row, counted from 1.
    EXPECT_EQ(refused[0].inserts[0], "1");
    EXPECT_EQ(context.ResultCode(), ResultError);
}

TEST_F(RenameFiles, KillReportsNothing) {
    // A separate action that was never executed, so Kill has no worker to end; it must then stay
    // silent and Poll must still answer PollEnd.
    ACTION_RENAME_FILES idle(&log);
    idle.Kill();
    EXPECT_TRUE(log.Reports().empty());
    EXPECT_EQ(idle.Poll(), PollEnd);
}

TEST(RenameFilesElement, SavesItsRowsAndListsAndLoadsThemBack) {
    REPORT_LOG log;
    ACTION_RENAME_FILES original(&log);
    ASSERT_TRUE(actiontest::LoadObject(&original, "<RENAME-FILES Name=\"R\"><SubDirs>0</SubDirs>" + Dirs({"c:\\x"}) +
                                                      Patterns({{"*.a", "*.b"}}) + "</RENAME-FILES>"));
    XML_DOCUMENT document;
    XML_ELEMENT* root = document.RootElement();
    ASSERT_EQ(original.SaveToElement(root), 0);
    EXPECT_STREQ(root->ElementName(), "RENAME-FILES");
    std::vector<std::string> children;
    for (XML_ELEMENT* c = root->FirstChild(); c != nullptr; c = c->NextSibling()) children.push_back(c->ElementName());
    // The age attributes are expected although the element loaded above did not set them, and the
    // order is part of the check.
    EXPECT_EQ(children, (std::vector<std::string>{"PLUGS", "DeltaTime", "DeltaUnit", "OlderThanDelta", "SubDirs",
                                                  "YoungerThanDelta", "DIRECTORIES", "FILES"}));
    XML_ELEMENT* files = root->FindChild("FILES");
    ASSERT_NE(files, nullptr);
    ASSERT_NE(files->FirstChild(), nullptr);
    EXPECT_STREQ(files->FirstChild()->ElementName(), "FILE");
    ACTION_RENAME_FILES copy(&log);
    ASSERT_EQ(copy.LoadFromElement(root), 0);
    char text[100];
    // 0 differs from the default, which walks subdirectories, so this text can only come from the
    // loaded element.
    copy.GetAttributeText(WalkAttrSubDirs, text, sizeof text);
    EXPECT_STREQ(text, "0");
}

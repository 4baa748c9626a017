/*
 * Runs the delete action against scratch directory trees and checks what is left on disk, which
 * output variables are set and which reports are logged. The fixture pins the clock and owns the
 * scratch directory, the log and a default run context. Run loads a new action from XML, executes
 * it and waits for its end, while the log and the default context carry over to a later Run in the
 * same test. Tests that loop over cases build the tree again for each one. The last test touches
 * no tree and checks that settings survive being saved and loaded.
 */
#include "actions/delete_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "foundation/clock.h"
#include "foundation/datetime.h"
#include "foundation/wine_unix_helpers.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_element.h"
#include "tests/support/file_tree_win32.h"
#include "tests/support/test_support.h"

using actiontest::REPORT;
using actiontest::REPORT_LOG;
using testsupport::TempDir;
using testsupport::Exists;
using testsupport::MakeDir;
using testsupport::MakeFile;

namespace {

// Now, for the age filter: 6 May 2024 07:08:09 UTC.
const DATE_TIME kNow = {6, 5, 2024, 7, 8, 9, 0};

void FixedClock(int, DATE_TIME* dt) { *dt = kNow; }

// Ties the fixed clock to a scope, so a test that ends early on a failed assertion still takes it
// out again.
struct CLOCK_GUARD {
    CLOCK_GUARD() { SetClockForTesting(FixedClock); }
    ~CLOCK_GUARD() { SetClockForTesting(nullptr); }
};

// The date is passed by value, so the shift changes only this copy. Negative hours give an older
// time: kNow with -48 becomes 4 May 2024 07:08:09.
void SetModified(const std::string& path, DATE_TIME utc, int32_t hours) {
    AddToDateTime(&utc, 0, 0, 0, hours, 0, 0);
    testsupport::SetModifiedTime(path, utc);
}

std::string Rows(const std::vector<std::string>& names, const char* list, const char* row) {
    std::string rows = std::string("<") + list + ">";
    for (const std::string& n : names) rows += std::string("<") + row + " Name=\"" + n + "\"/>";
    return rows + "</" + list + ">";
}

std::string Dirs(const std::vector<std::string>& names) { return Rows(names, "DIRECTORIES", "DIR"); }

long OutputLong(RUN_CONTEXT& context, const char* name) {
    VARIABLE* v = context.FindVariable(name);
    return v != nullptr ? v->LongValue() : -1;
}

// The member order matters: top is built from dir, and action is declared last so that it is
// destroyed first, while the log and context it was given still exist.
class DeleteFiles : public ::testing::Test {
protected:
    // Gives -1 when the XML does not load, otherwise what WaitForEnd answers. Tests compare it
    // with PollEnd before they look at the disk.
    int Run(const std::string& children, RUN_CONTEXT* context = nullptr) {
        action.reset(new ACTION_DELETE_FILES(&log));
        if (!actiontest::LoadObject(action.get(), "<DELETE-FILES Name=\"Del\">" + children + "</DELETE-FILES>"))
            return -1;
        action->Execute(context != nullptr ? context : &own);
        return actiontest::WaitForEnd(action.get());
    }
    // Joins the two numbers of a single statistics report, as in 4/4. No report, or more than one,
    // gives "none", so a second Run on an uncleared log cannot be checked this way.
    std::string Stats() {
        auto stats = log.WithKey("StatsDeleteFiles");
        return stats.size() == 1 ? stats[0].inserts[0] + "/" + stats[0].inserts[1] : "none";
    }
    // The tree: top\a.txt, top\b.log, top\sub\c.txt, top\sub\deep\d.txt, top\empty
    void MakeTree() {
        MakeDir(top);
        MakeFile(top + "\\a.txt", std::string(3000, 'a'));
        MakeFile(top + "\\b.log");
        MakeDir(top + "\\sub");
        MakeFile(top + "\\sub\\c.txt");
        MakeDir(top + "\\sub\\deep");
        MakeFile(top + "\\sub\\deep\\d.txt");
        MakeDir(top + "\\empty");
    }

    CLOCK_GUARD clock;
    TempDir dir;
    std::string top = dir.join("top");
    REPORT_LOG log;
    RUN_CONTEXT own;
    std::unique_ptr<ACTION_DELETE_FILES> action;
};

}  // namespace

TEST_F(DeleteFiles, DefaultsEmptyTheListedDirectoryAndRemoveIt) {
    MakeTree();
    ASSERT_EQ(Run("<Qualifier>D</Qualifier>" + Dirs({top})), PollEnd);
    EXPECT_FALSE(Exists(top));
    EXPECT_EQ(own.ResultCode(), ResultOk);
    EXPECT_EQ(OutputLong(own, "D.TotalFilesDeleted"), 4);
    EXPECT_EQ(OutputLong(own, "D.FilesNotDeleted"), 0);
    // The 3000 bytes of a.txt and three files of one byte make 3003. Divided by 1024 that is about
    // 2.9, and the fraction is dropped.
    EXPECT_EQ(OutputLong(own, "D.TotalKbDeleted"), 2);  // 3003 bytes
    EXPECT_EQ(OutputLong(own, "D.TotalMbDeleted"), 0);
    EXPECT_EQ(Stats(), "4/4");
    EXPECT_EQ(log.WithKey("StatsDeleteFiles")[0].level, 2);
    EXPECT_EQ(log.WithKey("FileDeleted").size(), 4u);
    EXPECT_TRUE(log.Has("ThreadBegin"));
    EXPECT_TRUE(log.Has("ThreadEnd"));
}

TEST_F(DeleteFiles, TheTwoDirectorySwitchesDecideWhatStays) {
    // With the second switch off the subdirectories stay, and so does top, which still holds them,
    // whatever the first switch says: 1,0 and 0,0 end alike. Only 0,1 shows the first switch at
    // work by itself.
    struct CASE {
        int emptyDirs;
        int emptySubDirs;
        bool topStays;
        bool subdirsStay;
    } cases[] = {{1, 1, false, false}, {0, 1, true, false}, {1, 0, true, true}, {0, 0, true, true}};
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.emptyDirs) + std::to_string(c.emptySubDirs));
        MakeTree();
        ASSERT_EQ(Run("<DeleteEmptyDirs>" + std::to_string(c.emptyDirs) + "</DeleteEmptyDirs><DeleteEmptySubDirs>" +
                      std::to_string(c.emptySubDirs) + "</DeleteEmptySubDirs>" + Dirs({top})),
                  PollEnd);
        EXPECT_EQ(Exists(top), c.topStays);
        EXPECT_EQ(Exists(top + "\\sub\\deep"), c.subdirsStay);
        EXPECT_EQ(Exists(top + "\\empty"), c.subdirsStay);
        EXPECT_FALSE(Exists(top + "\\sub\\deep\\d.txt"));
        // RemoveDirectoryA takes only empty directories, hence the deepest first. Calls for
        // directories that the action has already removed just fail, and their results are
        // ignored.
        RemoveDirectoryA((top + "\\sub\\deep").c_str());
        RemoveDirectoryA((top + "\\sub").c_str());
        RemoveDirectoryA((top + "\\empty").c_str());
        RemoveDirectoryA(top.c_str());
    }
}

TEST_F(DeleteFiles, PatternsSelectFilesAndAnyExcludeKeepsEveryDirectory) {
    struct CASE {
        std::string lists;
        // The exact set that must survive. A pattern in capitals still matches a.txt, and an
        // exclude that matches no file is enough to keep the directories, as the third case shows.
        std::set<std::string> left;
    } cases[] = {
        // Includes never keep a directory that ends up empty.
        {Rows({"*.TXT"}, "INCLUDES", "FILE"), {"top", "top\\b.log"}},
        {Rows({"*.log"}, "EXCLUDES", "FILE"),
         {"top", "top\\b.log", "top\\sub", "top\\sub\\deep", "top\\empty"}},
        {Rows({"nothing-is-called-so"}, "EXCLUDES", "FILE"), {"top", "top\\sub", "top\\sub\\deep", "top\\empty"}},
    };
    const std::vector<std::string> all = {"top", "top\\a.txt", "top\\b.log", "top\\sub", "top\\sub\\c.txt",
                                          "top\\sub\\deep", "top\\sub\\deep\\d.txt", "top\\empty"};
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.lists);
        MakeTree();
        ASSERT_EQ(Run(Dirs({top}) + c.lists), PollEnd);
        std::set<std::string> left;
        for (const std::string& p : all)
            if (Exists(dir.join(p))) left.insert(p);
        EXPECT_EQ(left, c.left);
        // Only b.log can be left among the files, and while it is there top cannot be removed for
        // the next case.
        DeleteFileA(dir.join("top\\b.log").c_str());
        for (const char* p : {"top\\sub\\deep", "top\\sub", "top\\empty", "top"})
            RemoveDirectoryA(dir.join(p).c_str());
    }
}

// With kNow at 6 May 07:08:09 the limit falls on 5 May 07:08:09: old.txt from 4 May is past it,
// while new.txt and newdir, an hour old, are not.
TEST_F(DeleteFiles, TheAgeFilterAppliesToFilesAndDirectories) {
    // DeltaTime 1 Days: the reference time is one day before now.
    MakeDir(top);
    MakeFile(top + "\\old.txt");
    SetModified(top + "\\old.txt", kNow, -48);
    MakeFile(top + "\\new.txt");
    SetModified(top + "\\new.txt", kNow, -1);
    MakeDir(top + "\\newdir");
    SetModified(top + "\\newdir", kNow, -1);
    // Set last, because creating entries in a directory renews its own modification time. With top
    // made old, it is what remains inside that keeps it, not its age.
    SetModified(top, kNow, -48);
    ASSERT_EQ(Run("<OlderThanDelta>1</OlderThanDelta><DeltaTime>1</DeltaTime><DeltaUnit>Days</DeltaUnit>" +
                  Dirs({top})),
              PollEnd);
    EXPECT_FALSE(Exists(top + "\\old.txt"));
    EXPECT_TRUE(Exists(top + "\\new.txt"));
    EXPECT_TRUE(Exists(top + "\\newdir"));  // empty at its turn, but too young
    EXPECT_EQ(Stats(), "1/1");
}

TEST_F(DeleteFiles, WithoutSubDirsOnlyTopFilesGoAndTheDirectoryOnlyWhenEmpty) {
    MakeTree();
    ASSERT_EQ(Run("<SubDirs>0</SubDirs>" + Dirs({top})), PollEnd);
    EXPECT_FALSE(Exists(top + "\\a.txt"));
    EXPECT_TRUE(Exists(top + "\\sub\\c.txt"));
    EXPECT_TRUE(Exists(top + "\\empty"));
    EXPECT_EQ(Stats(), "2/2");

    const std::string flat = dir.join("flat");
    MakeDir(flat);
    MakeFile(flat + "\\only.txt");
    ASSERT_EQ(Run("<SubDirs>0</SubDirs>" + Dirs({flat})), PollEnd);
    EXPECT_FALSE(Exists(flat));
}

TEST_F(DeleteFiles, FailuresAreReportedCountedAndGiveError) {
    MakeTree();
    const std::string locked = top + "\\sub\\locked.txt";
    MakeFile(locked);
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_READONLY);
    // The second row lists sub's files again: each fails at its second entry.
    ASSERT_EQ(Run("<Qualifier>D</Qualifier>" + Dirs({top, top + "\\sub"})), PollEnd);
    EXPECT_EQ(own.ResultCode(), ResultError);
    // A set folds repeated names, so it shows which files failed, while FilesNotDeleted shows how
    // often.
    std::set<std::string> failed;
    for (const REPORT& r : log.WithKey("DeleteFileFailed")) {
        EXPECT_EQ(r.level, 3);
        failed.insert(r.inserts[0]);
    }
    EXPECT_EQ(failed, (std::set<std::string>{locked, top + "\\sub\\c.txt", top + "\\sub\\deep\\d.txt"}));
    EXPECT_EQ(OutputLong(own, "D.FilesNotDeleted"), 4);  // locked twice, c and d once
    EXPECT_EQ(OutputLong(own, "D.TotalFilesDeleted"), 4);
    EXPECT_TRUE(Exists(locked));
    EXPECT_TRUE(Exists(top + "\\sub"));
    SetFileAttributesA(locked.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Neither row names an existing directory. Both are passed over without an error, and the loop at
// the end admits no report keys but the three of an ordinary run.
TEST_F(DeleteFiles, AListedFileOrMissingPathGivesNothing) {
    MakeFile(dir.join("plain.txt"));
    ASSERT_EQ(Run(Dirs({dir.join("plain.txt"), dir.join("missing")})), PollEnd);
    EXPECT_TRUE(Exists(dir.join("plain.txt")));
    EXPECT_EQ(own.ResultCode(), ResultOk);
    EXPECT_EQ(Stats(), "0/0");
    for (const REPORT& r : log.Reports()) EXPECT_TRUE(r.key == "ThreadBegin" || r.key == "ThreadEnd" || r.key == "StatsDeleteFiles") << r.key;
}

TEST_F(DeleteFiles, ADirectoryLinkIsNeitherFollowedNorRemoved) {
    const std::string outside = dir.join("outside");
    MakeDir(outside);
    MakeFile(outside + "\\keep.txt");
    MakeDir(top);
    MakeFile(top + "\\a.txt");
    const std::string link = top + "\\link";
    const std::string unixTarget = wineunix::UnixName(outside), unixLink = wineunix::UnixName(link);
    ASSERT_TRUE(wineunix::StartUnixProgram("Z:\\bin\\ln", "ln -s \"" + unixTarget + "\" \"" + unixLink + "\""));
    // The program runs on its own, so the test waits until the link shows up before going on.
    ASSERT_TRUE(wineunix::WaitUntil([](const std::string& p) { return Exists(p); }, link, true));
    ASSERT_EQ(GetFileAttributesA(link.c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, FILE_ATTRIBUTE_REPARSE_POINT);

    ASSERT_EQ(Run(Dirs({top})), PollEnd);
    EXPECT_TRUE(Exists(outside + "\\keep.txt"));
    EXPECT_TRUE(Exists(link));
    EXPECT_FALSE(Exists(top + "\\a.txt"));
    EXPECT_TRUE(Exists(top));  // it still holds the link
    wineunix::StartUnixProgram("Z:\\bin\\rm", "rm -f \"" + unixLink + "\"");
    wineunix::WaitUntil([](const std::string& p) { return Exists(p); }, link, false);
}

// A blank row would walk the root of the current drive. The test maps a
// drive to a scratch directory and works from there, so that even a fault
// could reach nothing else.
TEST_F(DeleteFiles, ABlankRowIsRefusedRatherThanWalkingTheDriveRoot) {
    const std::string drive = dir.join("drive");
    MakeDir(drive);
    MakeFile(drive + "\\victim.txt");
    // Wine keeps its drives as links in the prefix: beside c: goes q:.
    std::string dosdevices = wineunix::UnixName("C:\\");
    while (!dosdevices.empty() && dosdevices.back() == '/') dosdevices.pop_back();
    // Swaps the last component: if C: maps to /p/dosdevices/c:/, the slash is stripped above and
    // the result is /p/dosdevices/q:.
    dosdevices = dosdevices.substr(0, dosdevices.find_last_of('/')) + "/q:";
    ASSERT_TRUE(wineunix::StartUnixProgram("Z:\\bin\\ln", "ln -sfn \"" + wineunix::UnixName(drive) + "\" \"" +
                                                                 dosdevices + "\""));
    // Declared before the checks that can leave the test, so that a skip or a failed assertion
    // still removes the drive. The wait keeps the mapping from outliving the scratch directory
    // behind it.
    struct UNMAP {
        std::string link;
        ~UNMAP() {
            wineunix::StartUnixProgram("Z:\\bin\\rm", "rm -f \"" + link + "\"");
            wineunix::WaitUntil([](const std::string& p) { return Exists(p); }, "Q:\\victim.txt", false);
        }
    } unmap{dosdevices};
    if (!wineunix::WaitUntil([](const std::string& p) { return Exists(p); }, "Q:\\victim.txt", true))
        GTEST_SKIP() << "no drive mapping here";
    char previous[MAX_PATH];
    GetCurrentDirectoryA(sizeof previous, previous);
    ASSERT_TRUE(SetCurrentDirectoryA("Q:\\"));
    // Three ways to be blank: an empty name, spaces only, and a variable that expands to nothing,
    // which can only be recognised after expansion. Each is followed by a good row, to show that
    // the work goes on.
    const std::string rows[] = {"<DIRECTORIES><DIR Name=\"\"/><DIR Name=\"" + top + "\"/></DIRECTORIES>",
                                Dirs({"  ", top}), Dirs({"{Nothing}", top})};
    for (const std::string& row : rows) {
        SCOPED_TRACE(row);
        log.Clear();
        MakeTree();
        RUN_CONTEXT context;
        context.SetTextVariable("Nothing", "");
        ASSERT_EQ(Run("<DeleteEmptyDirs>0</DeleteEmptyDirs>" + row, &context), PollEnd);
        auto refused = log.WithKey("DirectoryNameEmpty");
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].level, 3);
        EXPECT_EQ(refused[0].inserts[0], "1");
        EXPECT_EQ(context.ResultCode(), ResultError);
        EXPECT_EQ(Stats(), "4/4");  // the next row is still done
    }
    // Leaves Q: before unmap takes the drive away.
    SetCurrentDirectoryA(previous);
    EXPECT_TRUE(Exists(drive + "\\victim.txt"));
}

// Cut to fit, a row would name another directory.
TEST_F(DeleteFiles, RowsThatDoNotFitAreRefusedNotCut) {
    MakeTree();
    // The padding makes the row 601 characters long however long the scratch path is.
    const std::string cutAway = top + "\\" + std::string(600 - top.size(), 'x');
    RUN_CONTEXT context;
    // The second row is short as written and becomes too long only when Long, 601 characters
    // itself, is expanded. Length therefore has to be checked on the expanded text too.
    context.SetTextVariable("Long", (std::string(1, '\\') + std::string(600, 'x')).c_str());
    ASSERT_EQ(Run("<Qualifier>D</Qualifier>" + Dirs({cutAway, top + "{Long}"}), &context), PollEnd);
    auto reports = log.WithKey("PathTooLong");
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].level, 3);
    EXPECT_EQ(context.ResultCode(), ResultError);
    // Had either row been cut back to top, its four files would have been deleted.
    EXPECT_EQ(OutputLong(context, "D.TotalFilesDeleted"), 0);
    EXPECT_TRUE(Exists(top + "\\a.txt"));
}

TEST(DeleteFilesElement, SavesItsRowsAndListsAndLoadsThemBack) {
    REPORT_LOG log;
    ACTION_DELETE_FILES original(&log);
    ASSERT_TRUE(actiontest::LoadObject(
        &original, "<DELETE-FILES Name=\"D\"><SubDirs>0</SubDirs><DeltaUnit>Weeks</DeltaUnit>"
                   "<DeleteEmptySubDirs>0</DeleteEmptySubDirs><DIRECTORIES><DIR Name=\"c:\\x\"/></DIRECTORIES>"
                   "<INCLUDES><FILE Name=\"*.tmp\"/></INCLUDES></DELETE-FILES>"));
    XML_DOCUMENT document;
    XML_ELEMENT* root = document.RootElement();
    ASSERT_EQ(original.SaveToElement(root), 0);
    EXPECT_STREQ(root->ElementName(), "DELETE-FILES");
    std::vector<std::string> children;
    for (XML_ELEMENT* c = root->FirstChild(); c != nullptr; c = c->NextSibling()) children.push_back(c->ElementName());
    // The order is fixed: PLUGS first, then the settings by name, then the three lists. Settings
    // that were not given and the empty EXCLUDES are written too.
    EXPECT_EQ(children, (std::vector<std::string>{"PLUGS", "DeleteEmptyDirs", "DeleteEmptySubDirs", "DeltaTime",
                                                  "DeltaUnit", "OlderThanDelta", "SubDirs", "YoungerThanDelta",
                                                  "DIRECTORIES", "INCLUDES", "EXCLUDES"}));
    ACTION_DELETE_FILES copy(&log);
    ASSERT_EQ(copy.LoadFromElement(root), 0);
    char text[100];
    for (int32_t id : {204, 206, 207, 208}) {
        char expected[100];
        original.GetAttributeText(id, expected, sizeof expected);
        copy.GetAttributeText(id, text, sizeof text);
        EXPECT_STREQ(text, expected) << id;
    }
    // Checked against the literal, since two objects that had both lost the value would still
    // agree with each other.
    copy.GetAttributeText(WalkAttrDeltaUnit, text, sizeof text);
    EXPECT_STREQ(text, "Weeks");
}

#include "actions/copy_files.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "foundation/catalogue.h"
#include "foundation/clock.h"
#include "foundation/datetime.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_element.h"
#include "tests/support/file_tree_win32.h"
#include "tests/support/test_support.h"

using actiontest::REPORT;
using actiontest::REPORT_LOG;
using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::Exists;
using testsupport::MakeDir;
using testsupport::MakeFile;
using testsupport::SetModifiedTime;

namespace {

// Now, for the age filters and the protocol's time stamps: 6 May 2024 07:08:09.
const DATE_TIME kNow = {6, 5, 2024, 7, 8, 9, 0};

// Gives the same time on every call, so the reference time and the protocol stamps can be written
// out as constants.
void FixedClock(int, DATE_TIME* dt) { *dt = kNow; }

// The clock is replaced for the whole process, so the destructor has to take the fixed one out
// again for later tests.
struct CLOCK_GUARD {
    CLOCK_GUARD() { SetClockForTesting(FixedClock); }
    ~CLOCK_GUARD() { SetClockForTesting(nullptr); }
};

// Zero by default, so that failing files are retried without waiting. The destructor passes -1,
// which brings back the normal pause.
struct FAST_RETRIES {
    explicit FAST_RETRIES(int32_t ms = 0) { SetCopyRetryPauseForTesting(ms); }
    ~FAST_RETRIES() { SetCopyRetryPauseForTesting(-1); }
};

// Works on its own copy. Negative hours go back: kNow shifted by -24 is 5 May 2024 07:08:09.
DATE_TIME Shifted(DATE_TIME time, int32_t hours) {
    AddToDateTime(&time, 0, 0, 0, hours, 0, 0);
    return time;
}

// The texts go into the XML unescaped, so they must not contain characters such as & or a quote.
std::string Row(const std::string& source, const std::string& dest) {
    return "<DIR Source=\"" + source + "\" Dest=\"" + dest + "\"/>";
}

// The list name serves as the enclosing element, INCLUDES or EXCLUDES.
std::string Rows(const std::vector<std::string>& names, const char* list) {
    std::string rows = std::string("<") + list + ">";
    for (const std::string& n : names) rows += "<FILE Name=\"" + n + "\"/>";
    return rows + "</" + list + ">";
}

// A COPY-FILES object from attribute elements and list rows.
std::string Element(const std::string& children, const std::string& attributes = "") {
    // Attributes go into the start tag and scalar settings and lists into the children, since the
    // table stores the copy settings as child elements.
    return "<COPY-FILES Name=\"Copy\" " + attributes + ">" + children + "</COPY-FILES>";
}

// An output that was not stored gives -1, so it cannot pass for a count of 0.
long OutputLong(RUN_CONTEXT& context, const char* name) {
    VARIABLE* v = context.FindVariable(name);
    return v != nullptr ? v->LongValue() : -1;
}

// The buffer is larger than the 500,000 characters the name lists can hold together.
std::string OutputText(RUN_CONTEXT& context, const char* name) {
    char text[600000];
    context.GetVariableText(name, text, sizeof text);
    return text;
}

// Builds the text from the same catalogue as the action, so the tests do not depend on its
// wording. The stamp is the time of kNow.
std::string ProtocolLine(const char* key, const std::string& i1 = "", const std::string& i2 = "",
                         const std::string& i3 = "", const std::string& i4 = "") {
    char text[2000];
    GetCatalogMessage(text, sizeof text, "RUNINFO", key, i1.c_str(), i2.c_str(), i3.c_str(), i4.c_str());
    return "07:08:09 " + std::string(text) + "\r\n";
}

class CopyFiles : public ::testing::Test {
protected:
    // Runs one copy to its end over the element's attributes and lists.
    int Run(const std::string& element, RUN_CONTEXT* context = nullptr) {
        // A fresh action for each run, so settings from an earlier element do not carry over.
        action.reset(new ACTION_COPY_FILES(&log));
        if (!actiontest::LoadObject(action.get(), element)) return -1;
        // Without a context of its own, a run uses the fixture's, which keeps its variables
        // between runs.
        RUN_CONTEXT* target = context != nullptr ? context : &own;
        action->Execute(target);
        return actiontest::WaitForEnd(action.get());
    }
    // The names come in the order of copying. That order depends on the directory listing, so
    // tests with several files compare sets.
    std::vector<std::string> CopiedNames() {
        std::vector<std::string> names;
        for (const REPORT& r : log.WithKey("CopyFileOk")) names.push_back(r.inserts[0]);
        return names;
    }
    // Visited and collected files as "4/2", or "none" when the collection did not reach its end.
    std::string Collected() {
        auto end = log.WithKey("CollectFilesEnd");
        return end.empty() ? "none" : end[0].inserts[0] + "/" + end[0].inserts[1];
    }

    CLOCK_GUARD clock;
    FAST_RETRIES fast;
    TempDir dir;
    std::string src = dir.join("src");
    std::string dst = dir.join("dst");
    REPORT_LOG log;
    RUN_CONTEXT own;
    // Declared last and so destroyed first, while the log and the context it works with still
    // exist.
    std::unique_ptr<ACTION_COPY_FILES> action;

    // Only the source is made here; a run has to create the destination directory itself.
    void SetUp() override { MakeDir(src); }
};

}  // namespace

// Covers the sixteen combinations of the two settings with four states of the destination.
TEST_F(CopyFiles, DestinationRulesDecideByExistenceAndAge) {
    const DATE_TIME source = Shifted(kNow, -48);
    enum DEST { Missing, Older, Same, Newer };
    struct CASE {
        int newerThanDest;
        int destExistsNot;
        DEST dest;
        bool copied;
    } cases[] = {
        {0, 0, Missing, true}, {0, 0, Older, true},  {0, 0, Same, true},   {0, 0, Newer, true},
        {0, 1, Missing, true}, {0, 1, Older, false}, {0, 1, Same, false},  {0, 1, Newer, false},
        {1, 0, Missing, false}, {1, 0, Older, true}, {1, 0, Same, false},  {1, 0, Newer, false},
        {1, 1, Missing, true}, {1, 1, Older, true},  {1, 1, Same, false},  {1, 1, Newer, false},
    };
    // The differing contents show afterwards which of the two files is at the destination.
    MakeFile(src + "\\f.txt", "new");
    SetModifiedTime(src + "\\f.txt", source);
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.newerThanDest) + std::to_string(c.destExistsNot) + " dest " +
                     std::to_string(c.dest));
        log.Clear();
        // Removes what the previous case left, or a Missing case would find a file.
        DeleteFileA((dst + "\\f.txt").c_str());
        if (c.dest != Missing) {
            MakeDir(dst);
            MakeFile(dst + "\\f.txt", "old");
            // One hour on either side of the source's time; Same shifts by nothing and checks that
            // equal times are not copied.
            SetModifiedTime(dst + "\\f.txt", Shifted(source, c.dest == Older ? -1 : c.dest == Newer ? 1 : 0));
        }
        std::string element = Element("<NewerThanDest>" + std::to_string(c.newerThanDest) +
                                      "</NewerThanDest><DestExistsNot>" + std::to_string(c.destExistsNot) +
                                      "</DestExistsNot><DIRECTORIES>" + Row(src, dst) + "</DIRECTORIES>");
        ASSERT_EQ(Run(element), PollEnd);
        EXPECT_EQ(CopiedNames().size(), c.copied ? 1u : 0u);
        // ReadFile gives an empty text when there is no file, which is what a refused copy leaves
        // in the Missing case.
        EXPECT_EQ(ReadFile(dst + "\\f.txt"), c.copied ? "new" : c.dest == Missing ? "" : "old");
        // A file that a filter refuses is no failure, so the result is Ok in every case.
        EXPECT_EQ(own.ResultCode(), ResultOk);
    }
}

TEST_F(CopyFiles, AgeFiltersCompareWithTheReferenceTime) {
    // DeltaTime 1 Days: the reference time is 5 May 2024 07:08:09 UTC.
    const DATE_TIME reference = Shifted(kNow, -24);
    // One file an hour before the reference, one exactly at it and one an hour after. The middle
    // one shows that both filters include the limit.
    MakeFile(src + "\\before.txt");
    SetModifiedTime(src + "\\before.txt", Shifted(reference, -1));
    MakeFile(src + "\\at.txt");
    SetModifiedTime(src + "\\at.txt", reference);
    MakeFile(src + "\\after.txt");
    SetModifiedTime(src + "\\after.txt", Shifted(reference, 1));
    struct CASE {
        int younger;
        int older;
        std::set<std::string> copied;
    } cases[] = {
        {0, 0, {"before.txt", "at.txt", "after.txt"}},
        {1, 0, {"at.txt", "after.txt"}},
        {0, 1, {"before.txt", "at.txt"}},
        {1, 1, {"at.txt"}},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(std::to_string(c.younger) + std::to_string(c.older));
        log.Clear();
        // With NewerThanDest off, the copies left by an earlier case cannot influence the next
        // one.
        std::string element = Element(
            "<NewerThanDest>0</NewerThanDest><DeltaTime>1</DeltaTime><DeltaUnit>days</DeltaUnit>"
            "<YoungerThanDelta>" + std::to_string(c.younger) + "</YoungerThanDelta><OlderThanDelta>" +
            std::to_string(c.older) + "</OlderThanDelta><DIRECTORIES>" + Row(src, dst) + "</DIRECTORIES>");
        ASSERT_EQ(Run(element), PollEnd);
        auto names = CopiedNames();
        EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), c.copied);
        // All three files count as visited, whatever the age filters make of them.
        EXPECT_EQ(Collected(), "3/" + std::to_string(c.copied.size()));
    }
}

TEST_F(CopyFiles, IncludesAndExcludesMatchNamesWithoutRegardToCase) {
    // Each name tests one path: "a.txt" is included, "B.TXT" is included despite its case,
    // "old1.txt" is included but then excluded, and "c.doc" matches no include.
    for (const char* name : {"a.txt", "B.TXT", "old1.txt", "c.doc"}) MakeFile(src + "\\" + name);
    std::string element = Element("<NewerThanDest>0</NewerThanDest><DIRECTORIES>" + Row(src, dst) +
                                  "</DIRECTORIES>" + Rows({"*.txt"}, "INCLUDES") + Rows({"old*"}, "EXCLUDES"));
    ASSERT_EQ(Run(element), PollEnd);
    auto names = CopiedNames();
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()), (std::set<std::string>{"a.txt", "B.TXT"}));
    EXPECT_EQ(Collected(), "4/2");
}

TEST_F(CopyFiles, SubdirectoriesAreReproducedAndTheProtocolFollowsTheRun) {
    MakeFile(src + "\\r.txt", "root");
    MakeDir(src + "\\a");
    MakeDir(src + "\\a\\b");
    MakeFile(src + "\\a\\b\\f1.txt", "deep1");
    MakeFile(src + "\\a\\b\\f2.txt", "deep2");
    // Holds no file, so no entry is collected for it and the copy does not create it.
    MakeDir(src + "\\empty");
    // The variable stands in the destination and in the protocol path, so both must be expanded
    // for the checks below to pass.
    own.SetTextVariable("Day", "d6");
    std::string protocol = dir.join("proto\\p-{Day}.txt");
    std::string element = Element("<NewerThanDest>0</NewerThanDest><DIRECTORIES>" + Row(src, dst + "\\{Day}") +
                                      "</DIRECTORIES>",
                                  "Qualifier=\"Copy1\" ProtocolFile=\"" + protocol + "\"");
    ASSERT_EQ(Run(element), PollEnd);
    const std::string out = dst + "\\d6";
    EXPECT_EQ(ReadFile(out + "\\r.txt"), "root");
    EXPECT_EQ(ReadFile(out + "\\a\\b\\f2.txt"), "deep2");
    EXPECT_FALSE(Exists(out + "\\empty"));
    // The output gives the path as it was set, with {Day} still in it, although the file itself is
    // written under the expanded name.
    EXPECT_EQ(OutputText(own, "Copy1.ProtocolFile"), protocol);
    EXPECT_EQ(OutputLong(own, "Copy1.TotalFilesCopied"), 3);

    // The protocol: the collection, then a title before each change of the
    // directory pair and a line per file, in the order the files were copied.
    std::string expected = ProtocolLine("CollectFilesStart") + ProtocolLine("CollectFilesEnd", "3", "3") + "\r\n";
    std::string lastDirectory;
    int index = 0;
    int titles = 0;
    // The order of the files is up to the directory listing, so the expected text is assembled
    // from the reports rather than written out.
    for (const REPORT& r : log.Reports()) {
        if (r.key == "CopyFileTitle") {
            // A blank line precedes each title, as CopyOne writes it.
            expected += "\r\n" + ProtocolLine("CopyFileTitle", r.inserts[0], r.inserts[1]);
            ++titles;
        }
        if (r.key == "CopyFileOk") {
            EXPECT_EQ(r.inserts[1], std::to_string(++index));
            expected += ProtocolLine("CopyFileOk", r.inserts[0], r.inserts[1], "3");
        }
    }
    // One title for the root and one for "a\b". The directory "a" has no files of its own and gets
    // none.
    EXPECT_EQ(titles, 2);
    EXPECT_EQ(ReadFile(dir.join("proto\\p-d6.txt")), expected);
    auto stats = log.WithKey("StatsCopyFiles");
    ASSERT_EQ(stats.size(), 1u);
    EXPECT_EQ(stats[0].level, 2);
    EXPECT_EQ(stats[0].inserts[0], "3");
    EXPECT_EQ(stats[0].inserts[1], "3");
}

TEST_F(CopyFiles, AReadOnlyDestinationIsOverwritten) {
    MakeFile(src + "\\f.txt", "new");
    MakeDir(dst);
    MakeFile(dst + "\\f.txt", "old");
    SetFileAttributesA((dst + "\\f.txt").c_str(), FILE_ATTRIBUTE_READONLY);
    ASSERT_EQ(Run(Element("<NewerThanDest>0</NewerThanDest><DIRECTORIES>" + Row(src, dst) + "</DIRECTORIES>")),
              PollEnd);
    EXPECT_EQ(ReadFile(dst + "\\f.txt"), "new");
    // Cleared again so that the temporary directory can be removed.
    SetFileAttributesA((dst + "\\f.txt").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(CopyFiles, ALockedFileFailsAfterItsRetriesAndIsListed) {
    MakeFile(src + "\\locked.txt", "l");
    MakeFile(src + "\\free.txt", "f");
    std::string locked = src + "\\locked.txt";
    // Share mode 0 keeps others from opening the file while this handle is open, so each attempt
    // to copy it fails.
    HANDLE lock = CreateFileA(locked.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    std::string protocol = dir.join("p.txt");
    ASSERT_EQ(Run(Element("<NewerThanDest>0</NewerThanDest><DIRECTORIES>" + Row(src, dst) + "</DIRECTORIES>",
                          "ProtocolFile=\"" + protocol + "\"")),
              PollEnd);
    CloseHandle(lock);
    EXPECT_EQ(own.ResultCode(), ResultError);
    EXPECT_EQ(OutputLong(own, "TotalFilesCopied"), 1);
    EXPECT_EQ(OutputLong(own, "FilesNotCopied"), 1);
    // A single name stands without a line break, because the separator goes only between items.
    EXPECT_EQ(OutputText(own, "FileNamesCopied"), src + "\\free.txt");
    auto errors = log.WithKey("CopyFileError");
    ASSERT_EQ(errors.size(), 1u);
    const REPORT& e = errors[0];
    EXPECT_EQ(e.level, 3);
    EXPECT_EQ(e.inserts[0], "locked.txt");
    // The total is known, but the position in inserts[1] depends on the listing, so the protocol
    // check below takes it from the report.
    EXPECT_EQ(e.inserts[2], "2");
    EXPECT_FALSE(e.inserts[3].empty());
    // A failed file is listed with its full path, two spaces and the error text in parentheses.
    EXPECT_EQ(OutputText(own, "FileNamesNotCopied"), locked + "  (" + e.inserts[3] + ")");
    EXPECT_NE(ReadFile(protocol).find(ProtocolLine("CopyFileError", "locked.txt", e.inserts[1], "2", e.inserts[3])),
              std::string::npos);
    EXPECT_FALSE(Exists(dst + "\\locked.txt"));
}

TEST_F(CopyFiles, KillDuringTheRetriesEndsTheWorkerAtOnce) {
    // Pauses long enough that only the stop request can end them.
    FAST_RETRIES slow(600000);
    MakeFile(src + "\\locked.txt", "l");
    HANDLE lock = CreateFileA((src + "\\locked.txt").c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(lock, INVALID_HANDLE_VALUE);
    std::string protocol = dir.join("p.txt");
    action.reset(new ACTION_COPY_FILES(&log));
    ASSERT_TRUE(actiontest::LoadObject(
        action.get(), Element("<NewerThanDest>0</NewerThanDest><DIRECTORIES>" + Row(src, dst) + "</DIRECTORIES>",
                              "ProtocolFile=\"" + protocol + "\"")));
    action->Execute(&own);
    // The title is reported just before the first attempt, so the worker is now at its attempts or
    // in the first long pause.
    ASSERT_TRUE(actiontest::WaitForReport(&log, "CopyFileTitle"));
    action->Kill();
    // Released only after Kill, so the copy could not have succeeded in the meantime.
    CloseHandle(lock);
    EXPECT_EQ(action->Poll(), PollEnd);
    // A stopped run stores neither a result nor outputs, so the context is still empty.
    EXPECT_EQ(own.ResultCode(), ResultNone);
    EXPECT_EQ(own.First(), nullptr);
    EXPECT_FALSE(log.Has("StatsCopyFiles"));
    // The file being tried at the stop is not reported as failed.
    EXPECT_FALSE(log.Has("CopyFileError"));
    // The worker closed its protocol file itself: it was not cut off.
    EXPECT_TRUE(DeleteFileA(protocol.c_str()));
}

TEST_F(CopyFiles, OutputsCountSizesAndAnEmptyListIsOk) {
    MakeFile(src + "\\a.bin", std::string(3000, 'a'));
    MakeFile(src + "\\b.bin", std::string(2000, 'b'));
    ASSERT_EQ(Run(Element("<NewerThanDest>0</NewerThanDest><DIRECTORIES>" + Row(src, dst) + "</DIRECTORIES>",
                          "Qualifier=\"Q\"")),
              PollEnd);
    EXPECT_EQ(OutputLong(own, "Q.TotalFilesCopied"), 2);
    EXPECT_EQ(OutputLong(own, "Q.TotalKbCopied"), 4);
    EXPECT_EQ(OutputLong(own, "Q.TotalMbCopied"), 0);
    EXPECT_EQ(OutputLong(own, "Q.FilesNotCopied"), 0);
    std::string copied = OutputText(own, "Q.FileNamesCopied");
    EXPECT_TRUE(copied == src + "\\a.bin\r\n" + src + "\\b.bin" || copied == src + "\\b.bin\r\n" + src + "\\a.bin")
        << copied;
    // Names found on disk are outside text.
    EXPECT_EQ(own.FindVariable("Q.FileNamesCopied")->Origin(), OriginOutside);
    EXPECT_EQ(own.FindVariable("Q.FileNamesNotCopied")->Origin(), OriginOutside);

    log.Clear();
    RUN_CONTEXT empty;
    ASSERT_EQ(Run(Element(""), &empty), PollEnd);
    EXPECT_EQ(empty.ResultCode(), ResultOk);
    EXPECT_EQ(Collected(), "0/0");
    EXPECT_EQ(OutputText(empty, "FileNamesCopied"), "");
    EXPECT_EQ(OutputText(empty, "FileNamesNotCopied"), "");
    EXPECT_EQ(log.WithKey("StatsCopyFiles")[0].inserts[0], "0");
}

TEST_F(CopyFiles, BothNameListsShareOneBudget) {
    // Paths of about 250 characters: some two thousand of them fill the
    // budget of 500,000, and every second copy fails (a directory stands in
    // the destination file's place), so both lists draw on it. The files are
    // spread over small directories, which the file system finds faster.
    const std::string middle(232 - src.size(), 'd');
    MakeDir(dst);
    // 20 * 110 gives 2200 files. Each source path has 240 characters and the separator adds 2, so
    // the names alone would need some 532,000 characters and must exhaust the budget, even before
    // the error texts are added.
    const int directories = 20;
    const int perDirectory = 110;
    std::vector<std::string> blockers;
    for (int d = 0; d < directories; ++d) {
        // Numbers from 10 to 29 here and from 100 to 209 below keep the paths equally long.
        const std::string part = "\\" + middle + std::to_string(10 + d);
        MakeDir(src + part);
        MakeDir(dst + part);
        for (int i = 0; i < perDirectory; ++i) {
            const std::string name = "\\f" + std::to_string(100 + i);
            MakeFile(src + part + name);
            // The odd numbers, 55 in each directory, are the ones whose copy is to fail.
            if (i % 2 == 1) blockers.push_back(dst + part + name);
        }
    }
    for (const std::string& b : blockers) MakeDir(b);
    ASSERT_EQ(Run(Element("<NewerThanDest>0</NewerThanDest><DIRECTORIES>" + Row(src, dst) + "</DIRECTORIES>")),
              PollEnd);
    const int count = directories * perDirectory;
    // The counts include the files whose names no longer went into a list.
    EXPECT_EQ(OutputLong(own, "TotalFilesCopied"), count / 2);
    EXPECT_EQ(OutputLong(own, "FilesNotCopied"), count / 2);
    std::string copied = OutputText(own, "FileNamesCopied");
    std::string failed = OutputText(own, "FileNamesNotCopied");
    EXPECT_LE(copied.size() + failed.size(), 500000u);
    // The budget must be nearly spent: what is left over is less than one item would have needed,
    // well under 1000 characters.
    EXPECT_GT(copied.size() + failed.size(), 499000u);
    // Both lists took paths until the shared budget ran out, then neither did.
    auto paths = [&](const std::string& list) {
        // Counts the items by their source directory, which stands once in each path, and so
        // ignores a closing "...".
        int n = 0;
        std::string::size_type at = 0;
        while ((at = list.find(src, at)) != std::string::npos) ++n, ++at;
        return n;
    };
    EXPECT_GT(paths(copied), 0);
    EXPECT_GT(paths(failed), 0);
    EXPECT_LT(paths(copied) + paths(failed), count);
    // Only the list that met the end of the budget with room for the dots has them, hence the
    // "or".
    EXPECT_TRUE(copied.compare(copied.size() - 3, 3, "...") == 0 || failed.compare(failed.size() - 3, 3, "...") == 0);
    for (const std::string& b : blockers) RemoveDirectoryA(b.c_str());
}

TEST_F(CopyFiles, ABlankDirectoryRowIsRefused) {
    MakeFile(src + "\\f.txt");
    own.SetTextVariable("Nothing", "");
    // An empty source, a source that becomes empty by expansion, a destination of blanks only, and
    // a row without either attribute.
    for (const std::string& row : {Row("", dst), Row("{Nothing}", dst), Row(src, "  "), std::string("<DIR/>")}) {
        SCOPED_TRACE(row);
        log.Clear();
        // Each row gets a new context, so a ResultError left by the row before cannot make the
        // check pass.
        RUN_CONTEXT context;
        context.SetTextVariable("Nothing", "");
        ASSERT_EQ(Run(Element("<NewerThanDest>0</NewerThanDest><DIRECTORIES>" + row + "</DIRECTORIES>"), &context),
                  PollEnd);
        auto refused = log.WithKey("DirectoryNameEmpty");
        ASSERT_EQ(refused.size(), 1u);
        EXPECT_EQ(refused[0].level, 3);
        EXPECT_EQ(refused[0].inserts[0], "1");
        // The refused row is not walked, though src holds a file, and the collection still reports
        // its end.
        EXPECT_EQ(Collected(), "0/0");
        EXPECT_EQ(context.ResultCode(), ResultError);
    }
}

TEST_F(CopyFiles, PathsThatDoNotFitFailWithAReport) {
    MakeFile(src + "\\f.txt");
    // Longer than the 512 characters a path buffer holds, both as plain row text and as the value
    // of the variable.
    const std::string tooLong(600, 'x');
    RUN_CONTEXT context;
    context.SetTextVariable("Long", tooLong.c_str());
    struct CASE {
        std::string row;
        // A refused row yields no files to count, so the first two cases expect 0. In the third
        // the destination directory has 509 characters and "\f.txt" adds 6, so the row is accepted
        // and its one file fails.
        int32_t notCopied;
    } cases[] = {
        {Row(src + "\\" + tooLong, dst), 0},
        {Row(src, dst + "\\{Long}"), 0},
        // The directory fits, the file's destination path does not.
        {Row(src, dst + "\\" + std::string(509 - dst.size() - 1, 'y')), 1},
    };
    for (const CASE& c : cases) {
        log.Clear();
        RUN_CONTEXT run;
        run.SetTextVariable("Long", tooLong.c_str());
        ASSERT_EQ(Run(Element("<NewerThanDest>0</NewerThanDest><DIRECTORIES>" + c.row + "</DIRECTORIES>"), &run),
                  PollEnd);
        auto reports = log.WithKey("PathTooLong");
        // One report per case shows that the same path is not reported again at a later step.
        ASSERT_EQ(reports.size(), 1u) << c.row.substr(0, 80);
        EXPECT_EQ(reports[0].level, 3);
        EXPECT_EQ(run.ResultCode(), ResultError);
        EXPECT_EQ(OutputLong(run, "FilesNotCopied"), c.notCopied);
        EXPECT_EQ(OutputLong(run, "TotalFilesCopied"), 0);
    }
}

TEST_F(CopyFiles, ADestinationInsideItsSourceIsLeftOutOfTheWalk) {
    MakeFile(src + "\\f.txt", "f");
    const std::string inside = src + "\\work";
    std::string element = Element("<NewerThanDest>0</NewerThanDest><DIRECTORIES>" + Row(src, inside) +
                                  "</DIRECTORIES>");
    // The first run puts "work\f.txt" inside the source, which the second run must not take as a
    // new source file.
    ASSERT_EQ(Run(element), PollEnd);
    log.Clear();
    RUN_CONTEXT second;
    ASSERT_EQ(Run(element, &second), PollEnd);
    // The copy in "work" is not even counted as visited. Were it walked, this would read "2/2" and
    // "work\work" would appear.
    EXPECT_EQ(Collected(), "1/1");
    EXPECT_EQ(ReadFile(inside + "\\f.txt"), "f");
    EXPECT_FALSE(Exists(inside + "\\work"));
    EXPECT_EQ(second.ResultCode(), ResultOk);
}

TEST_F(CopyFiles, ASubdirectoryThatCannotBeListedGivesError) {
    // A subdirectory whose path is too long for the walk cannot be listed.
    std::wstring deep = L"\\\\?\\" + std::wstring(src.begin(), src.end());
    std::string relative;
    // Five levels of 121 characters add 605 to the path, more than an ordinary path may have. The
    // prefix on the wide path lifts that limit for creating them.
    for (int i = 0; i < 5; ++i) {
        deep += L"\\" + std::wstring(120, L'a' + i);
        relative += "\\" + std::string(120, 'a' + i);
        ASSERT_TRUE(CreateDirectoryW(deep.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    }
    MakeFile(src + "\\top.txt");
    ASSERT_EQ(Run(Element("<NewerThanDest>0</NewerThanDest><DIRECTORIES>" + Row(src, dst) + "</DIRECTORIES>")),
              PollEnd);
    auto failed = log.WithKey("DirectoryWalkFailed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, 3);
    // The report names the source of the row, not the subdirectory where the walk ended.
    EXPECT_EQ(failed[0].inserts[0], src);
    EXPECT_EQ(own.ResultCode(), ResultError);
    // Removes the levels from the deepest up, because RemoveDirectoryW takes only empty
    // directories. Each step cuts the separator and 120 letters.
    for (int i = 5; i > 0; --i) {
        RemoveDirectoryW(deep.c_str());
        deep.resize(deep.size() - 121);
    }
}

TEST(CopyFilesElement, SavesItsRowsAndListsAndLoadsThemBack) {
    // Declared before the actions that report to it, so it outlives them.
    REPORT_LOG log;
    ACTION_COPY_FILES original(&log);
    // SubDirs, DeltaUnit and EmptyDirs differ from their defaults, so a value lost on the way
    // would show.
    ASSERT_TRUE(actiontest::LoadObject(
        &original, "<COPY-FILES Name=\"C\"><SubDirs>0</SubDirs><DeltaUnit>Weeks</DeltaUnit><EmptyDirs>0</EmptyDirs>"
                   "<DIRECTORIES><DIR Source=\"s\" Dest=\"d\"/></DIRECTORIES><EXCLUDES><FILE Name=\"*.tmp\"/>"
                   "</EXCLUDES></COPY-FILES>"));
    XML_DOCUMENT document;
    XML_ELEMENT* root = document.RootElement();
    ASSERT_EQ(original.SaveToElement(root), 0);
    EXPECT_STREQ(root->ElementName(), "COPY-FILES");
    std::vector<std::string> children;
    for (XML_ELEMENT* c = root->FirstChild(); c != nullptr; c = c->NextSibling()) children.push_back(c->ElementName());
    // The base class's element comes first, then the scalar settings in table order, then the
    // lists. INCLUDES is present although no include was given.
    EXPECT_EQ(children, (std::vector<std::string>{"PLUGS", "DeltaTime", "DeltaUnit", "DestExistsNot", "EmptyDirs",
                                                  "NewerThanDest", "OlderThanDelta", "SubDirs", "YoungerThanDelta",
                                                  "DIRECTORIES", "INCLUDES", "EXCLUDES"}));
    char unit[20];
    // Taken from the original as text, so the comparison below does not depend on how the unit's
    // name is spelled.
    original.GetAttributeText(CopyAttrDeltaUnit, unit, sizeof unit);
    ACTION_COPY_FILES copy(&log);
    ASSERT_EQ(copy.LoadFromElement(root), 0);
    XML_DOCUMENT again;
    XML_ELEMENT* second = again.RootElement();
    // The loaded copy is checked by saving it again, since its fields are private.
    ASSERT_EQ(copy.SaveToElement(second), 0);
    EXPECT_EQ(second->FindChild("DeltaUnit")->ElementText(), std::string(unit));
    EXPECT_EQ(second->FindChild("SubDirs")->ElementText(), std::string("0"));
    EXPECT_EQ(second->FindChild("DIRECTORIES")->FirstChild()->FindAttribute("Dest") != nullptr, true);
    EXPECT_EQ(second->FindChild("EXCLUDES")->ChildCount(), 1);
    // An empty list is saved as an element without rows and loads back as empty.
    EXPECT_EQ(second->FindChild("INCLUDES")->ChildCount(), 0);
    char outputs[1000];
    copy.ListOutputVariables(outputs, sizeof outputs);
    // Entries are a name and a type with a comma between them, joined by tabs in the order of the
    // calls in ListOutputVariables.
    EXPECT_STREQ(outputs,
                 "ProtocolFile,string\tTotalFilesCopied,long\tFilesNotCopied,long\tTotalKbCopied,long\t"
                 "TotalMbCopied,long\tFileNamesNotCopied,string\tFileNamesCopied,string");
}

/*
 * Exercises the file functions against real temporary directories, from existence checks through
 * walking, creating, copying and moving to log trimming. Walk tests pass Record as the callback
 * and read the tagged events it collects in a Walked. Copy tests swap the retry sleep for
 * CountingSleep, which counts the pauses in the shared g_sleeps and can release a lock at a chosen
 * one, so retries run without real waiting. CopyTest resets that state before each of its tests
 * and restores the sleep afterwards.
 */
#include <windows.h>

#include <share.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "foundation/files.h"
#include "foundation/wine_unix_helpers.h"
#include "tests/support/test_support.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;
using wineunix::StartUnixProgram;
using wineunix::UnixName;
using wineunix::WaitUntil;

namespace {

// Paths that cannot be sized, whether a directory, a missing path or null, answer -1, which keeps
// them apart from an empty file's 0.
TEST(FileTests, ExistenceAndSize) {
    TempDir dir;
    const std::string file = dir.join("f.txt");
    ASSERT_TRUE(WriteFile(file, "12345"));
    struct Case {
        const char* path;
        int exists;
        int directory;
        int32_t size;
    } cases[] = {
        {file.c_str(), 1, 0, 5},  // a file is no directory
        {dir.path().c_str(), 1, 1, -1},
        {"Z:\\no\\such\\path", 0, 0, -1},
        {nullptr, 0, 0, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathExists(c.path), c.exists) << (c.path ? c.path : "null");
        EXPECT_EQ(DirectoryExists(c.path), c.directory) << (c.path ? c.path : "null");
        EXPECT_EQ(FileSizeOf(c.path), c.size) << (c.path ? c.path : "null");
    }
}

// ---- directory walk ----

struct Walked {
    std::vector<std::string> events;
    // Zero lets the walk run to its end; n makes Record ask for a stop with its nth event.
    int stopAfter = 0;
    DATE_TIME modifiedOfA = {};
};

// Turns one callback into one tagged string: F: for a file, D: for a directory, L: for a directory
// that is a link, and R for the root, which comes with neither name nor subdir. A file b.txt in
// sub gives F:sub\b.txt.
int Record(const char* root, const char* subdir, const char* name, uint32_t, uint32_t, uint32_t attributes,
           const DATE_TIME*, const DATE_TIME* modified, const DATE_TIME*, void* user) {
    Walked* w = static_cast<Walked*>(user);
    std::string e;
    if (name != nullptr) {
        e = "F:" + std::string(subdir ? subdir : "") + (subdir ? "\\" : "") + name;
        if (std::string(name) == "a.txt") w->modifiedOfA = *modified;
    } else if (subdir != nullptr) {
        e = std::string(attributes & FILE_ATTRIBUTE_REPARSE_POINT ? "L:" : "D:") + subdir;
    } else {
        e = "R";
    }
    w->events.push_back(e);
    return w->stopAfter != 0 && static_cast<int>(w->events.size()) >= w->stopAfter;
}

int IndexOf(const std::vector<std::string>& v, const std::string& e) {
    auto it = std::find(v.begin(), v.end(), e);
    return it == v.end() ? -1 : static_cast<int>(it - v.begin());
}

std::vector<std::string> Sorted(std::vector<std::string> v) {
    std::sort(v.begin(), v.end());
    return v;
}

void SetModified(const std::string& path, WORD year, WORD month, WORD day, WORD hour, WORD minute, WORD second) {
    SYSTEMTIME st = {};
    st.wYear = year;
    st.wMonth = month;
    st.wDay = day;
    st.wHour = hour;
    st.wMinute = minute;
    st.wSecond = second;
    // The half second is there to be lost: OrdersDirectoriesByMode expects the walk to report 0
    // milliseconds.
    st.wMilliseconds = 500;
    FILETIME ft;
    SystemTimeToFileTime(&st, &ft);
    HANDLE h = CreateFileA(path.c_str(), FILE_WRITE_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                           OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    SetFileTime(h, nullptr, nullptr, &ft);
    CloseHandle(h);
}

// GetFileAttributesA describes the link itself, not its target. A missing path gives false, which
// lets RemoveDirectoryLink wait for the link to vanish.
bool IsDirectoryLink(const std::string& path) {
    DWORD attributes = GetFileAttributesA(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A directory link inside the tree. Where the system cannot make one, a
// Unix symbolic link does, which shows as a directory and reparse point.
bool MakeDirectoryLink(const std::string& link, const std::string& target) {
    // Some systems answer success without making the link: look.
    if (CreateSymbolicLinkA(link.c_str(), target.c_str(), SYMBOLIC_LINK_FLAG_DIRECTORY) &&
        IsDirectoryLink(link)) {
        return true;
    }
    const std::string unixTarget = UnixName(target), unixLink = UnixName(link);
    if (unixTarget.empty() || unixLink.empty()) return false;
    return StartUnixProgram("Z:\\bin\\ln", "ln -s \"" + unixTarget + "\" \"" + unixLink + "\"") &&
           WaitUntil(IsDirectoryLink, link, true);
}

// Removes the link itself: a recursive delete of the tree would follow it.
void RemoveDirectoryLink(const std::string& link) {
    // RemoveDirectoryA takes a directory link without touching its target; DeleteFileA covers a
    // link the system treats as a file. Unix rm is the last resort.
    if (RemoveDirectoryA(link.c_str()) || DeleteFileA(link.c_str())) return;
    const std::string unixLink = UnixName(link);
    if (!unixLink.empty() && StartUnixProgram("Z:\\bin\\rm", "rm -f \"" + unixLink + "\"")) {
        WaitUntil(IsDirectoryLink, link, false);
    }
}

class WalkTree : public ::testing::Test {
protected:
    void SetUp() override {
        root = dir.join("root");
        CreateDirectoryA(root.c_str(), nullptr);
        CreateDirectoryA((root + "\\sub").c_str(), nullptr);
        CreateDirectoryA((root + "\\sub\\deep").c_str(), nullptr);
        WriteFile(root + "\\a.txt", "a");
        WriteFile(root + "\\.profile", "p");
        WriteFile(root + "\\._", "x");
        WriteFile(root + "\\.DS_Store", "x");
        WriteFile(root + "\\sub\\b.txt", "b");
        WriteFile(root + "\\sub\\deep\\c.txt", "c");
        SetModified(root + "\\a.txt", 2020, 1, 2, 3, 4, 5);
    }
    TempDir dir;
    std::string root;
};

TEST_F(WalkTree, OrdersDirectoriesByMode) {
    // Kept in sorted order because the events are sorted before the comparison; the order in which
    // a directory yields its files is left open.
    const std::vector<std::string> files = {"F:.profile", "F:a.txt", "F:sub\\b.txt", "F:sub\\deep\\c.txt"};
    Walked none;
    EXPECT_EQ(WalkDirectory(root.c_str(), nullptr, 1, 0, Record, &none), 0);
    EXPECT_EQ(Sorted(none.events), files);  // "._" and ".DS_Store" are passed over
    EXPECT_EQ(none.modifiedOfA.year, 2020);
    EXPECT_EQ(none.modifiedOfA.month, 1);
    EXPECT_EQ(none.modifiedOfA.day, 2);
    EXPECT_EQ(none.modifiedOfA.hour, 3);
    EXPECT_EQ(none.modifiedOfA.second, 5);
    EXPECT_EQ(none.modifiedOfA.millisecond, 0);

    // Mode -1 reports a directory ahead of its content, so the root comes first and sub precedes
    // sub\b.txt.
    Walked before;
    EXPECT_EQ(WalkDirectory(root.c_str(), nullptr, 1, -1, Record, &before), 0);
    ASSERT_EQ(before.events.size(), 7u);
    EXPECT_EQ(before.events.front(), "R");
    EXPECT_LT(IndexOf(before.events, "D:sub"), IndexOf(before.events, "F:sub\\b.txt"));
    EXPECT_LT(IndexOf(before.events, "D:sub\\deep"), IndexOf(before.events, "F:sub\\deep\\c.txt"));

    // Mode 1 reports a directory after its content: sub\deep\c.txt, then sub\deep, then sub, and
    // the root last.
    Walked after;
    EXPECT_EQ(WalkDirectory(root.c_str(), nullptr, 1, 1, Record, &after), 0);
    ASSERT_EQ(after.events.size(), 7u);
    EXPECT_EQ(after.events.back(), "R");
    EXPECT_GT(IndexOf(after.events, "D:sub"), IndexOf(after.events, "F:sub\\b.txt"));
    EXPECT_GT(IndexOf(after.events, "D:sub"), IndexOf(after.events, "D:sub\\deep"));
    EXPECT_GT(IndexOf(after.events, "D:sub\\deep"), IndexOf(after.events, "F:sub\\deep\\c.txt"));
}

// sub appears in no mode, not even as a directory event, while modes -1 and 1 still report the
// root itself. R can go at the end of the expected list because it sorts after the F: events.
TEST_F(WalkTree, WithoutRecursionNoDirectoryIsReported) {
    for (int mode : {-1, 0, 1}) {
        Walked w;
        EXPECT_EQ(WalkDirectory(root.c_str(), nullptr, 0, mode, Record, &w), 0);
        std::vector<std::string> expected = {"F:.profile", "F:a.txt"};
        if (mode != 0) expected.push_back("R");
        EXPECT_EQ(Sorted(w.events), expected) << mode;
    }
}

// The callback's nonzero answer comes back as the result 1, distinct from 0 for a full walk and -1
// for a failed one.
TEST_F(WalkTree, CallbackStopsTheWalk) {
    Walked w;
    w.stopAfter = 1;
    EXPECT_EQ(WalkDirectory(root.c_str(), nullptr, 1, 0, Record, &w), 1);
    EXPECT_EQ(w.events.size(), 1u);
}

TEST_F(WalkTree, DirectoryLinkIsReportedButNotEntered) {
    TempDir outside;
    WriteFile(outside.join("elsewhere.txt"), "x");
    // link leads out of the tree and loop back to its root, so entering either would show as a
    // foreign file or a repeated descent.
    const std::string link = root + "\\link";
    const std::string loop = root + "\\sub\\loop";
    if (!MakeDirectoryLink(link, outside.path()) || !MakeDirectoryLink(loop, root)) {
        GTEST_SKIP() << "no directory links here";
    }
    Walked w;
    // The result is kept and both links are removed before anything is checked, since a failed
    // ASSERT returns at once and a recursive delete of the tree would then follow the links.
    const int result = WalkDirectory(root.c_str(), nullptr, 1, 1, Record, &w);
    RemoveDirectoryLink(link);
    RemoveDirectoryLink(loop);
    ASSERT_FALSE(IsDirectoryLink(link) || IsDirectoryLink(loop));
    EXPECT_EQ(result, 0);
    EXPECT_NE(IndexOf(w.events, "L:link"), -1);
    EXPECT_NE(IndexOf(w.events, "L:sub\\loop"), -1);
    for (const std::string& e : w.events) {
        EXPECT_EQ(e.find("elsewhere"), std::string::npos) << e;
        // An entered loop would give events such as F:sub\loop\a.txt; the link's own event ends in
        // loop without a backslash.
        EXPECT_EQ(e.find("loop\\"), std::string::npos) << e;
    }
}

TEST(Walk, MissingEmptyAndTooLongRoots) {
    TempDir dir;
    Walked w;
    EXPECT_EQ(WalkDirectory(dir.join("missing").c_str(), nullptr, 1, 1, Record, &w), -1);
    EXPECT_TRUE(w.events.empty());
    EXPECT_EQ(WalkDirectory(dir.path().c_str(), nullptr, 1, 0, Record, &w), 0);
    EXPECT_TRUE(w.events.empty());
    EXPECT_EQ(WalkDirectory(dir.path().c_str(), nullptr, 1, 1, Record, &w), 0);
    EXPECT_EQ(w.events, std::vector<std::string>{"R"});
    // The pattern would not fit: a failure, not a walk of a cut path.
    const std::string tooLong = dir.path() + "\\" + std::string(510, 'x');
    EXPECT_EQ(WalkDirectory(tooLong.c_str(), nullptr, 1, 0, Record, &w), -1);
}

// ---- directory creation ----

TEST(CreateDirectoryPath, CreatesEveryMissingParent) {
    TempDir dir;
    const std::string path = dir.join("a\\b\\c");
    EXPECT_EQ(CreateDirectoryPath(path.c_str(), 0, 0), 0u);
    EXPECT_EQ(DirectoryExists(dir.join("a\\b").c_str()), 1);
    EXPECT_EQ(DirectoryExists(path.c_str()), 1);
    EXPECT_EQ(CreateDirectoryPath(path.c_str(), 0, 0), 0u);
    EXPECT_EQ(CreateDirectoryPath("  ", 0, 0), 0u);

    ASSERT_TRUE(WriteFile(dir.join("a\\file"), "x"));
    // 183 is ERROR_ALREADY_EXISTS: the name is taken by a file. One level deeper the same code
    // comes from the failed parent and is handed up unchanged.
    EXPECT_EQ(CreateDirectoryPath(dir.join("a\\file").c_str(), 0, 0), 183u);
    EXPECT_EQ(CreateDirectoryPath(dir.join("a\\file\\x").c_str(), 0, 0), 183u);
}

TEST(CreateDirectoryPath, PathThatCannotBeShortenedEnds) {
    TempDir dir;
    const std::string clock = dir.join("12:30\\x");
    for (const std::string& path : {clock, std::string("\\\\?\\Q:\\x")}) {
        // 123 is ERROR_INVALID_NAME, the answer when cutting the last component leaves the path as
        // it was.
        EXPECT_EQ(CreateDirectoryPath(path.c_str(), 0, 0), 123u) << path;
    }
}

TEST(CreateDirectoryPath, WorkersCreatingTheSameTreeAllSucceed) {
    TempDir dir;
    for (int round = 0; round < 20; ++round) {
        const std::string path = dir.join("r" + std::to_string(round) + "\\s\\t\\u");
        std::atomic<int> ready{0};
        std::atomic<int> failures{0};
        std::vector<std::thread> workers;
        for (int i = 0; i < 6; ++i) {
            workers.emplace_back([&] {
                ++ready;
                // Spinning until all six have started makes them race for the same directories. A
                // loser gets ERROR_ALREADY_EXISTS from CreateDirectoryA, finds the directory and
                // goes on as if it had made it.
                while (ready.load() < 6) {
                }
                if (CreateDirectoryPath(path.c_str(), 0, 0) != 0) ++failures;
            });
        }
        for (std::thread& t : workers) t.join();
        EXPECT_EQ(failures.load(), 0) << path;
    }
}

// ---- copy with retries ----

struct SleepLog {
    int count = 0;
    int releaseAt = 0;
    HANDLE lock = INVALID_HANDLE_VALUE;
};
// Global because the sleep hook is a plain function pointer with no room for a context argument.
SleepLog g_sleeps;

// Returns at once, so a test may ask for 1000 ms pauses and still run quickly. On call number
// releaseAt it closes the lock, and the next attempt finds the file free; a releaseAt of 0 never
// matches.
void CountingSleep(uint32_t) {
    ++g_sleeps.count;
    if (g_sleeps.count == g_sleeps.releaseAt && g_sleeps.lock != INVALID_HANDLE_VALUE) {
        CloseHandle(g_sleeps.lock);
        g_sleeps.lock = INVALID_HANDLE_VALUE;
    }
}

class CopyTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_sleeps = SleepLog();
        SetRetrySleep(&CountingSleep);
        source = dir.join("source.txt");
        ASSERT_TRUE(WriteFile(source, "new"));
    }
    void TearDown() override {
        // A test that never reached its release still holds the lock here, and the open handle
        // would block deletion of the file.
        if (g_sleeps.lock != INVALID_HANDLE_VALUE) CloseHandle(g_sleeps.lock);
        SetRetrySleep(nullptr);
    }
    // Share mode 0 makes other opens fail with ERROR_SHARING_VIOLATION until the handle is closed.
    HANDLE LockExclusively(const std::string& path) {
        return CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    }
    TempDir dir;
    std::string source;
};

TEST_F(CopyTest, LockedSourceIsRetriedUntilReleased) {
    g_sleeps.lock = LockExclusively(source);
    ASSERT_NE(g_sleeps.lock, INVALID_HANDLE_VALUE);
    // Attempts one and two fail, the second pause frees the source and attempt three copies it,
    // well inside the six attempts that 5 retries allow.
    g_sleeps.releaseAt = 2;
    EXPECT_EQ(CopyFileWithRetry(source.c_str(), dir.join("t.txt").c_str(), 5, 1000), 0u);
    EXPECT_EQ(g_sleeps.count, 2);
    EXPECT_EQ(ReadFile(dir.join("t.txt")), "new");
}

TEST_F(CopyTest, LockedSourceEndsWithTheLastErrorAfterItsAttempts) {
    g_sleeps.lock = LockExclusively(source);
    ASSERT_NE(g_sleeps.lock, INVALID_HANDLE_VALUE);
    // 3 retries mean four attempts with three pauses between them; none follows the last failure.
    EXPECT_EQ(CopyFileWithRetry(source.c_str(), dir.join("t.txt").c_str(), 3, 1000),
              static_cast<uint32_t>(ERROR_SHARING_VIOLATION));
    EXPECT_EQ(g_sleeps.count, 3);
}

TEST_F(CopyTest, ReadOnlyTargetIsOverwritten) {
    // Running as root the copy would pass anyway, and the target would keep
    // its read-only attribute: the attribute must go too.
    const std::string target = dir.join("t.txt");
    ASSERT_TRUE(WriteFile(target, "old"));
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(CopyFileWithRetry(source.c_str(), target.c_str(), 0, 0), 0u);
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(GetFileAttributesA(target.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST_F(CopyTest, MissingTargetDirectoryIsCreatedWithoutSpendingARetry) {
    const std::string target = dir.join("x\\y\\t.txt");
    // With 0 retries the first copy fails for want of x\y, the directory is made, and the second
    // copy passes because that failure was not counted.
    EXPECT_EQ(CopyFileWithRetry(source.c_str(), target.c_str(), 0, 0), 0u);
    EXPECT_EQ(ReadFile(target), "new");
    EXPECT_EQ(g_sleeps.count, 0);
}

TEST_F(CopyTest, MissingSourceDirectoryEndsWithPathNotFound) {
    // The first failure goes to creating the target directory, which exists already, and is not
    // counted. Three counted attempts follow, with two pauses.
    EXPECT_EQ(CopyFileWithRetry(dir.join("none\\s.txt").c_str(), dir.join("t.txt").c_str(), 2, 1000),
              static_cast<uint32_t>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(g_sleeps.count, 2);
}

// ---- delete and move ----

TEST(RemoveAndMove, Results) {
    TempDir dir;
    const std::string a = dir.join("a"), b = dir.join("b"), ro = dir.join("ro"), sub = dir.join("sub");
    WriteFile(a, "a");
    WriteFile(b, "b");
    WriteFile(ro, "r");
    SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_READONLY);
    CreateDirectoryA(sub.c_str(), nullptr);
    WriteFile(sub + "\\f", "f");

    EXPECT_EQ(MoveFileTo(a.c_str(), b.c_str()), -1);  // the target exists
    EXPECT_EQ(MoveFileTo(a.c_str(), dir.join("c").c_str()), 0);
    EXPECT_EQ(ReadFile(dir.join("c")), "a");
    // DeleteFileA refuses a read-only file, and RemoveFile, unlike CopyFileWithRetry, does not
    // clear the attribute first.
    EXPECT_EQ(RemoveFile(ro.c_str()), 1);
    EXPECT_EQ(PathExists(ro.c_str()), 1);
    EXPECT_EQ(RemoveFile(b.c_str()), 0);
    EXPECT_EQ(RemoveFile(b.c_str()), 1);
    EXPECT_EQ(RemoveEmptyDirectory(sub.c_str()), 1);
    RemoveFile((sub + "\\f").c_str());
    EXPECT_EQ(RemoveEmptyDirectory(sub.c_str()), 0);
    SetFileAttributesA(ro.c_str(), FILE_ATTRIBUTE_NORMAL);
}

// ---- log-file helpers ----

TEST(AppendLineToFile, AppendsLinesAndAnswersFailures) {
    TempDir dir;
    const std::string log = dir.join("x.log");
    EXPECT_EQ(AppendLineToFile(log.c_str(), "one"), nullptr);
    EXPECT_EQ(AppendLineToFile(log.c_str(), "two"), nullptr);
    EXPECT_EQ(ReadFile(log), "one\r\ntwo\r\n");
    EXPECT_STREQ(AppendLineToFile(dir.join("none\\x.log").c_str(), "x"), "FileExistsNot");
}

TEST(OpenFileNoInherit, HandleIsNotInherited) {
    TempDir dir;
    FILE* f = OpenFileNoInherit(dir.join("x").c_str(), "ab", _SH_DENYWR);
    ASSERT_NE(f, nullptr);
    DWORD flags = 0;
    ASSERT_TRUE(GetHandleInformation(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(f))), &flags));
    EXPECT_EQ(flags & HANDLE_FLAG_INHERIT, 0u);
    // While open, others may read but not write.
    HANDLE reader = CreateFileA(dir.join("x").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_NE(reader, INVALID_HANDLE_VALUE);
    CloseHandle(reader);
    // The writer itself shares reading and writing, so its refusal comes from the deny-write mode
    // of f.
    HANDLE writer = CreateFileA(dir.join("x").c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                nullptr, OPEN_EXISTING, 0, nullptr);
    EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
    if (writer != INVALID_HANDLE_VALUE) CloseHandle(writer);
    fclose(f);
}

TEST(ListMatchingFiles, NamesInSearchOrderAndTheFullCount) {
    TempDir dir;
    for (const char* name : {"a.vexil", "b.vexil", "c.txt", ".hidden.vexil"}) WriteFile(dir.join(name), "x");
    CreateDirectoryA(dir.join("d.vexil").c_str(), nullptr);
    char out[100];
    // Two of five names count: c.txt does not match, .hidden.vexil starts with a dot and d.vexil
    // is a directory.
    EXPECT_EQ(ListMatchingFiles(dir.path().c_str(), "*.vexil", '\n', out, sizeof out), 2);
    const std::string list = out;
    EXPECT_TRUE(list == "a.vexil\nb.vexil" || list == "b.vexil\na.vexil") << list;
    // Ten bytes hold one name of seven characters and its terminator; both names with a separator
    // need 16.
    EXPECT_EQ(ListMatchingFiles(dir.path().c_str(), "*.vexil", '\n', out, 10), 2);
    EXPECT_EQ(strlen(out), 7u);  // one name fits, the other is counted only
    EXPECT_EQ(ListMatchingFiles(dir.path().c_str(), "*.vexil", '\0', out, sizeof out), 0);
    EXPECT_EQ(ListMatchingFiles("", "*", '\n', out, sizeof out), 0);
}

// The first content has nine bytes, of which the last four are kept: b, a line feed and cc.
// Starting from a line then drops b and its line feed and leaves cc.
TEST(KeepSecondHalfOfFile, KeepsTheNewerHalf) {
    struct Case {
        const char* content;
        int fromLineStart;
        int result;
        const char* kept;
    } cases[] = {
        {"aa\nbbb\ncc", 1, 0, "cc"},
        {"aa\nbbb\ncc", 0, 0, "b\ncc"},
        {"abcdef", 1, 0, ""},  // no line feed in the kept part
        {"a", 1, 0, "a"},      // nothing to keep: untouched
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = dir.join("x.log");
        WriteFile(path, c.content);
        EXPECT_EQ(KeepSecondHalfOfFile(path.c_str(), c.fromLineStart), c.result) << c.content;
        EXPECT_EQ(ReadFile(path), c.kept) << c.content;
    }
    EXPECT_EQ(KeepSecondHalfOfFile("Z:\\no\\such.log", 1), -1);
}

TEST(KeepSecondHalfOfFile, ReplacesTheFileWithoutLeavingTheCutBehind) {
    TempDir dir;
    const std::string path = dir.join("x.log");
    WriteFile(path, "aa\nbbb\ncc");
    EXPECT_EQ(KeepSecondHalfOfFile(path.c_str(), 1), 0);
    char out[200];
    // A count of 1 shows the temporary file is gone: it is made in the same directory, where *
    // would list it.
    EXPECT_EQ(ListMatchingFiles(dir.path().c_str(), "*", '|', out, sizeof out), 1);
    EXPECT_STREQ(out, "x.log");
}

}  // namespace

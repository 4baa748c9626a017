/*
 * Drives reports through the installed media and checks what arrives in the log file or in the
 * debug buffer. The fixture points the settings at a registry root of its own and the log at a
 * temporary file, then installs the media and creates the log mutex. A test sets flags or limits,
 * reports, and reads the file back. For the test with two processes this program starts itself
 * again, and the child finds the parent's root through environment variables, so both append to
 * one file under one mutex.
 */
#include "engine/report_media.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/log_line.h"
#include "engine/report.h"
#include "engine/service_names.h"
#include "engine/settings.h"
#include "foundation/catalogue.h"
#include "foundation/registry.h"
#include "tests/support/test_support.h"

namespace {

// A second process appends through the same mutex: this test program run
// again with these variables set.
constexpr char kChildRoot[] = "PLM_MEDIA_CHILD_ROOT";
constexpr char kChildLines[] = "PLM_MEDIA_CHILD_LINES";

// An unset variable becomes "", since a std::string must not be built from a null pointer. The
// fixture takes an empty kChildRoot as the sign that this is the parent run.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// Splits at CR LF only, so a lone CR or LF stays inside its line, where the patterns reject it.
// "a\r\nb" gives "a" and "b", while "a\r\n" gives just "a".
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Expected texts come from the same lookup that the media use, so the comparisons do not depend on
// the catalogue's wording.
std::string Catalog(const char* section, const char* key, const char* insert = nullptr) {
    char text[1000];
    GetCatalogMessage(text, sizeof text, section, key, insert, nullptr, nullptr, nullptr);
    return text;
}

// A Win32 mutex can be taken again by the thread that owns it, so only a report from a different
// thread can show that it was released.
DWORD WINAPI ReportFromAnotherThread(void*) {
    ReportMessage(MessageError, "FromAnotherThread");
    return 0;
}

// The stamp takes 19 characters and the blank after it one more, which is where the substr(20)
// calls come from. The dot matches neither CR nor LF, so a line with a stray break in it fails.
const std::regex kLineForm(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \((Error|Warning|Info)\) .*)");

// Each test gets its own settings root below HKEY_LOCAL_MACHINE and its own
// log file, and removes both.
class ReportMedia : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = "Software\\PlinmarkTest\\media-" + std::to_string(GetCurrentProcessId());
        // The child works on the parent's root and so inherits its LogFile and MaxLogFileSize; for
        // the same reason it must not delete that root, here or in TearDown.
        if (!Env(kChildRoot).empty()) root_ = Env(kChildRoot);
        // Process ids are reused: a run that was cut short may have left this root.
        if (Env(kChildRoot).empty()) RegDeleteTreeA(HKEY_LOCAL_MACHINE, root_.c_str());
        SetRegistryRoot(root_.c_str());
        log_ = dir_.join("service.log");
        // The child has a dir_ of its own; setting LogFile from it would send the parent's lines
        // to the child's file as well.
        if (Env(kChildRoot).empty()) Set("LogFile", log_);
        InstallReportMedia();
        CreateLogMutex();
    }
    void TearDown() override {
        // The media go out of use before the settings they read are deleted.
        SetReportSink(nullptr);
        if (Env(kChildRoot).empty()) RegDeleteTreeA(HKEY_LOCAL_MACHINE, root_.c_str());
    }
    // Values are written as text, numbers included, which lets a test store " 3x". The tests
    // report right after this call and count on the new value being in effect.
    void Set(const char* name, const std::string& value) {
        WriteRegistryText(HKEY_LOCAL_MACHINE, root_.c_str(), "Settings", name, value.c_str());
    }
    std::vector<std::string> LogLines() { return Lines(testsupport::ReadFile(log_)); }
    // The text of each log line after its time stamp.
    std::vector<std::string> LogTexts() {
        std::vector<std::string> texts;
        // substr(20) throws on a line shorter than 20 characters; such a line is passed on whole
        // and shows up in the comparison instead.
        for (const std::string& line : LogLines()) texts.push_back(line.size() > 20 ? line.substr(20) : line);
        return texts;
    }

    testsupport::TempDir dir_;
    std::string root_;
    std::string log_;
};

}  // namespace

TEST_F(ReportMedia, LogLineFormAndTheDashLineAfterServiceStopped) {
    ReportMessage(MessageInfo, "ServiceStopped", "1.2.3");
    ReportMessage(MessageError, "NoSuchKeyInTheCatalogue", "ignored");
    ReportRunInfo(1, "NoSuchRunKey", "Copy 1");
    std::vector<std::string> lines = LogLines();
    // Three reports make four lines, because "ServiceStopped" brings the dash line with it. The
    // checks below index the vector, so a wrong count has to end the test here.
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i : {0, 2, 3}) EXPECT_TRUE(std::regex_match(lines[i], kLineForm)) << lines[i];
    EXPECT_EQ(lines[0].substr(20), "(Info) " + Catalog("MESSAGES", "ServiceStopped", "1.2.3"));
    EXPECT_EQ(lines[1], kLogDashLine);
    // A key that the catalogue lacks stands for its own text; with no placeholder in it, the
    // insert "ignored" disappears.
    EXPECT_EQ(lines[2].substr(20), "(Error) NoSuchKeyInTheCatalogue");
    EXPECT_EQ(lines[3].substr(20), "(Info) Copy 1: NoSuchRunKey");
}

TEST_F(ReportMedia, RunReportsAgainstExecuteInfoLevel) {
    struct Case {
        const char* level;  // nullptr: not set
        std::set<int> written;
    };
    // The case without a value has to come first, as each later case leaves its setting in the
    // registry. A level is written when it is not above the setting: the default lets through
    // level 1, "0" and "-3" nothing, and " 3x" counts as 3.
    const Case cases[] = {
        {nullptr, {1}}, {"2", {1, 2}}, {"4", {1, 2, 3, 4}}, {"0", {}}, {"-3", {}}, {" 3x", {1, 2, 3}},
    };
    for (const Case& c : cases) {
        DeleteFileA(log_.c_str());
        if (c.level != nullptr) Set("ExecuteInfoLevel", c.level);
        for (int level = 1; level <= 4; ++level) {
            ReportRunInfo(level, ("Level" + std::to_string(level)).c_str(), "Obj");
        }
        std::set<int> written;
        // The keys are not in the catalogue, so a line ends in the key itself: "(Info) Obj:
        // Level3" ends in '3', which gives 3.
        for (const std::string& text : LogTexts()) written.insert(text.back() - '0');
        EXPECT_EQ(written, c.written) << (c.level ? c.level : "(default)");
    }
}

// Another program (the configurator) writes the registry directly; the
// copy that reports read learns of it through the change notification,
// also when the settings key is only created then.
TEST_F(ReportMedia, ChangesMadeByAnotherProgramReachTheReports) {
    for (bool keyExists : {true, false}) {
        const std::string root = root_ + (keyExists ? "\\present" : "\\absent");
        const std::string settings = root + "\\Settings";
        HKEY key = nullptr;
        if (keyExists) {
            ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, settings.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                      nullptr, &key, nullptr),
                      ERROR_SUCCESS);
            RegCloseKey(key);
        }
        SetRegistryRoot(root.c_str());
        // Asking once before the change makes sure that a later true does not come from a first
        // read of the settings.
        EXPECT_FALSE(RunReportShown(2)) << keyExists;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, settings.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                                  &key, nullptr),
                  ERROR_SUCCESS);
        // The size 2 covers the digit and its terminating zero.
        RegSetValueExA(key, "ExecuteInfoLevel", 0, REG_SZ, reinterpret_cast<const BYTE*>("2"), 2);
        RegCloseKey(key);
        bool seen = false;
        // The notification arrives at a time of its own, so the test asks up to 1000 times, 10 ms
        // apart, and gives up after about ten seconds.
        for (int i = 0; i < 1000 && !seen; ++i) {
            seen = RunReportShown(2);
            if (!seen) Sleep(10);
        }
        EXPECT_TRUE(seen) << keyExists;
    }
    SetRegistryRoot(root_.c_str());
}

// Debug output goes out only while something can take it; a monitor that
// starts listening receives the lines within about a second, each line with
// its line end, whatever the media flags say.
TEST_F(ReportMedia, ADebugMonitorReceivesTheLines) {
    // The test plays the monitor with the object names that OutputDebugString uses: the writer
    // waits for the ready event, fills the buffer and then sets the data event.
    HANDLE buffer = CreateFileMappingA(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 4096, "DBWIN_BUFFER");
    ASSERT_NE(buffer, nullptr);
    HANDLE bufferReady = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_BUFFER_READY");
    HANDLE dataReady = CreateEventA(nullptr, FALSE, FALSE, "DBWIN_DATA_READY");
    const char* shared = static_cast<const char*>(MapViewOfFile(buffer, FILE_MAP_READ, 0, 0, 4096));
    ASSERT_NE(shared, nullptr);
    // With no medium selected for errors, a line that still arrives shows that debug output does
    // not depend on the flags, and the log must stay empty.
    Set("MessageFlagsError", "0");
    std::string received;
    // An earlier test may have left the answer "no monitor" in force for up to a second. 300
    // rounds with waits of 10 ms last about three seconds, long enough for the media to ask again.
    for (int i = 0; i < 300 && received.empty(); ++i) {
        SetEvent(bufferReady);
        ReportMessage(MessageError, "ToTheMonitor");
        // The text follows the writer's process id.
        if (WaitForSingleObject(dataReady, 10) == WAIT_OBJECT_0) received = shared + sizeof(DWORD);
    }
    EXPECT_TRUE(std::regex_match(received, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \(Error\) ToTheMonitor\r\n)")))
        << received;
    EXPECT_EQ(LogTexts(), std::vector<std::string>{});
    UnmapViewOfFile(shared);
    CloseHandle(dataReady);
    CloseHandle(bufferReady);
    CloseHandle(buffer);
}

TEST_F(ReportMedia, FlagsSelectTheLogFileByMessageType) {
    struct Case {
        const char* error;
        const char* info;
        std::vector<std::string> texts;
    };
    // Bit 8 selects the log file and is also the default. "6" is 4 + 2 and lacks it, as does "2".
    // The warning flags are never set, so W is written in every case.
    const Case cases[] = {
        {nullptr, nullptr, {"(Error) E", "(Warning) W", "(Info) I"}},
        {"0", nullptr, {"(Warning) W", "(Info) I"}},
        {"8", "6", {"(Error) E", "(Warning) W"}},
        {"2", "2", {"(Warning) W"}},
    };
    for (const Case& c : cases) {
        DeleteFileA(log_.c_str());
        // A case without a value writes the default "8" explicitly, since the value of the case
        // before would otherwise stay in force.
        Set("MessageFlagsError", c.error ? c.error : "8");
        Set("MessageFlagsInfo", c.info ? c.info : "8");
        ReportMessage(MessageError, "E");
        ReportMessage(MessageWarning, "W");
        ReportMessage(MessageInfo, "I");
        EXPECT_EQ(LogTexts(), c.texts) << (c.error ? c.error : "-") << " " << (c.info ? c.info : "-");
    }
    // Without the log-file bit no dash line either.
    DeleteFileA(log_.c_str());
    Set("MessageFlagsInfo", "2");
    ReportMessage(MessageInfo, "ServiceStopped", "1.0.0");
    EXPECT_EQ(testsupport::ReadFile(log_), "");
}

TEST_F(ReportMedia, ControlCharactersInInsertsStayOnOneLine) {
    // Each control character turns into one blank, so CR LF becomes two, and the text that looks
    // like a log line of its own stays in the middle of this one.
    ReportMessage(MessageError, "FileExistsNot", "C:\\a\r\n2024-01-01 00:00:00 (Info) forged");
    ReportRunInfo(1, "Key\r", "Name\twith\ttabs");
    std::vector<std::string> texts = LogTexts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0],
              "(Error) " + Catalog("MESSAGES", "FileExistsNot", "C:\\a  2024-01-01 00:00:00 (Info) forged"));
    EXPECT_EQ(texts[1], "(Info) Name with tabs: Key ");
}

TEST_F(ReportMedia, PercentSignsAreKept) {
    ReportMessage(MessageError, "100%", "%s%n%d");
    // Only numbered placeholders are filled, and filled-in text is not scanned again: %1 becomes
    // "%n", %2 has no insert and becomes nothing, and "%s" stays. That leaves two blanks between
    // "%n" and "%s".
    ReportRunInfo(1, "%1 %2 %s", "50%", "%n");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"(Error) 100%", "(Info) 50%: %n  %s"}));
}

TEST_F(ReportMedia, CutAtMaxLogFileSizeKeepsTheNewerHalfFromALineStart) {
    struct Case {
        const char* limitKb;
        std::string before;
        std::string kept;  // what stays ahead of the new line
    };
    std::string lines1500;
    for (int i = 0; lines1500.size() < 1500; ++i) lines1500 += "line " + std::to_string(100 + i) + " xxxxxxxxxxxxxxxxxxxx\r\n";
    lines1500.resize(1500);
    // Half of 1500 is 750, so what is kept starts after the first line feed found from offset 750
    // on.
    size_t lf = lines1500.find('\n', 750);
    std::string noFeedInSecondHalf = std::string(10, 'a') + "\n" + std::string(1500, 'b');
    // Sizes count in whole KB: 1500 / 1024 is 1 and reaches the limit "1", while 1023 / 1024 is 0
    // and does not. The text without a line feed in its newer half offers no line start, so
    // nothing of it is kept.
    const Case cases[] = {
        {"1", lines1500, lines1500.substr(lf + 1)},
        {"1", lines1500.substr(0, 1023), lines1500.substr(0, 1023)},
        {"2", lines1500, lines1500},
        {"1", noFeedInSecondHalf, ""},
        // A limit below 1 KB counts as the default 1000 KB rather than
        // halving the log before every line.
        {"0", "x\n", "x\n"},
        {"-5", lines1500, lines1500},
        {"0", "", ""},
    };
    for (const Case& c : cases) {
        Set("MaxLogFileSize", c.limitKb);
        ASSERT_TRUE(testsupport::WriteFile(log_, c.before));
        ReportMessage(MessageError, "Next");
        std::string after = testsupport::ReadFile(log_);
        // Stops a file shorter than expected before the second substr below, which would throw on
        // it.
        ASSERT_GE(after.size(), c.kept.size());
        EXPECT_EQ(after.substr(0, c.kept.size()), c.kept) << c.limitKb << " " << c.before.size();
        std::string added = after.substr(c.kept.size());
        EXPECT_TRUE(std::regex_match(added, std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \(Error\) Next\r\n)")))
            << c.limitKb << " " << c.before.size() << ": " << added;
    }
}

TEST_F(ReportMedia, UnopenableLogFileLosesTheLineAndNothingElse) {
    // A directory cannot be opened for appending. Since each report opens the log afresh, the next
    // one works as soon as the setting names a file again.
    Set("LogFile", dir_.path());
    ReportMessage(MessageError, "Lost");
    Set("LogFile", log_);
    ReportMessage(MessageError, "Kept");
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"(Error) Kept"}));
}

TEST_F(ReportMedia, AbandonedLogMutexIsOwnedAndTheLogGoesOn) {
    // The name leads to the mutex that SetUp created. The media's own handle keeps it in existence
    // after this thread closes its handle, so the next report finds it abandoned rather than gone.
    std::thread owner([] {
        HANDLE mutex = CreateMutexA(nullptr, FALSE, kLogMutexName);
        WaitForSingleObject(mutex, INFINITE);
        // Ends while holding it.
        CloseHandle(mutex);
    });
    owner.join();
    ReportMessage(MessageError, "AfterAbandon");
    // Another thread must still get the mutex: the first report released it.
    HANDLE other = CreateThread(nullptr, 0, ReportFromAnotherThread, nullptr, 0, nullptr);
    ASSERT_NE(other, nullptr);
    // The time limit turns a mutex that is still held into a failed check instead of an endless
    // wait.
    EXPECT_EQ(WaitForSingleObject(other, 10000), WAIT_OBJECT_0);
    CloseHandle(other);
    EXPECT_EQ(LogTexts(), (std::vector<std::string>{"(Error) AfterAbandon", "(Error) FromAnotherThread"}));
}

// Run only as the second process of the test below.
TEST_F(ReportMedia, ChildAppends) {
    if (Env(kChildRoot).empty()) GTEST_SKIP() << "only as the second process";
    int lines = std::atoi(Env(kChildLines).c_str());
    // The key "child" has no placeholder for the number, so every line reads "(Error) child" and
    // fits the parent's pattern.
    for (int i = 0; i < lines; ++i) ReportMessage(MessageError, "child", std::to_string(i).c_str());
}

TEST_F(ReportMedia, ThreadsAndASecondProcessAppendWithoutTornLines) {
    constexpr int kThreads = 4;
    constexpr int kPerWriter = 150;
    struct Run {
        const char* limitKb;
        bool exactCount;
    };
    // Without a cut every line survives; with a small limit the cuts run
    // between appends and must never leave part of a line.
    for (const Run& run : {Run{"1000", true}, Run{"4", false}}) {
        DeleteFileA(log_.c_str());
        Set("MaxLogFileSize", run.limitKb);

        char program[MAX_PATH];
        GetModuleFileNameA(nullptr, program, sizeof program);
        std::string command = std::string("\"") + program + "\" --gtest_filter=ReportMedia.ChildAppends";
        // A child receives a copy of the environment when it is created, so the variables must be
        // set before CreateProcessA and can be removed right after it.
        SetEnvironmentVariableA(kChildRoot, root_.c_str());
        SetEnvironmentVariableA(kChildLines, std::to_string(kPerWriter).c_str());
        STARTUPINFOA si = {};
        si.cb = sizeof si;
        PROCESS_INFORMATION pi = {};
        // CreateProcessA takes the command line as a writable buffer ending in a zero, hence the
        // copy into a vector.
        std::vector<char> line(command.begin(), command.end());
        line.push_back('\0');
        ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                   nullptr, &si, &pi));
        SetEnvironmentVariableA(kChildRoot, nullptr);
        SetEnvironmentVariableA(kChildLines, nullptr);

        std::vector<std::thread> writers;
        for (int t = 0; t < kThreads; ++t) {
            writers.emplace_back([t] {
                std::string key = "thread" + std::to_string(t);
                for (int i = 0; i < kPerWriter; ++i) ReportMessage(MessageError, key.c_str());
            });
        }
        for (std::thread& w : writers) w.join();
        // The child's lines are complete only once it has ended, so the log is read after this
        // wait.
        WaitForSingleObject(pi.hProcess, INFINITE);
        DWORD exitCode = 1;
        GetExitCodeProcess(pi.hProcess, &exitCode);
        CloseHandle(pi.hProcess);
        CloseHandle(pi.hThread);
        EXPECT_EQ(exitCode, 0u);

        std::vector<std::string> lines = LogLines();
        const std::regex form(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d \(Error\) (thread[0-3]|child))");
        for (const std::string& l : lines) ASSERT_TRUE(std::regex_match(l, form)) << l;
        if (run.exactCount) {
            // Four threads and the child with 150 lines each make 750. This also catches a child
            // that skipped its test, which would still exit with 0.
            EXPECT_EQ(lines.size(), static_cast<size_t>((kThreads + 1) * kPerWriter));
        } else {
            EXPECT_GT(lines.size(), 0u);
        }
    }
}

#include "actions/write_log.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "engine/service_names.h"
#include "engine/settings.h"
#include "foundation/clock.h"
#include "foundation/event_log.h"
#include "foundation/registry.h"
#include "tests/support/test_support.h"

using actiontest::REPORT_LOG;
using testsupport::ReadFile;

namespace {

// The members start with day, month and year, so this is 2024-05-06 07:08:09.
void FixedClock(int, DATE_TIME* dt) { *dt = DATE_TIME{6, 5, 2024, 7, 8, 9, 0}; }

struct EVENT {
    WORD type;
    std::string text;
};
// The recorder is a plain function with no argument for a test object, so what it records and what
// it answers are globals that SetUp resets.
std::vector<EVENT> g_events;
BOOL g_eventAnswer = TRUE;

// Has the parameters of ReportEventA. The strings are read only when the count says there is one,
// and returning FALSE plays a refused entry.
BOOL WINAPI RecordEvent(HANDLE, WORD type, WORD, DWORD, PSID, WORD count, DWORD, LPCSTR* strings, LPVOID) {
    g_events.push_back({type, count > 0 ? strings[0] : ""});
    return g_eventAnswer;
}

// A thread gets a single pointer, so the action and its context travel in one struct. It must
// outlive the thread.
struct WRITER_RUN {
    ACTION_WRITE_LOG* action;
    RUN_CONTEXT* context;
};

DWORD WINAPI ExecuteOnThread(void* argument) {
    WRITER_RUN* run = static_cast<WRITER_RUN*>(argument);
    run->action->Execute(run->context);
    return 0;
}

class WriteLog : public ::testing::Test {
protected:
    void Run(const std::string& attributes, const std::string& children) {
        action.reset(new ACTION_WRITE_LOG(&log));
        ASSERT_TRUE(actiontest::LoadObject(action.get(), "<WRITE-LOG Name=\"L\" " + attributes + ">" + children +
                                                             "</WRITE-LOG>"));
        action->Execute(&context);
        EXPECT_EQ(action->Poll(), PollEnd);
    }
    // "(none)" tells a missing variable from one that holds an empty text, which an unknown Dest
    // produces.
    std::string Output(const char* name) {
        char text[1000] = "";
        return context.GetVariableText(name, text, sizeof text) < 0 ? "(none)" : text;
    }

    void SetUp() override {
        SetClockForTesting(FixedClock);
        SetReportEventFunction(RecordEvent);
        g_events.clear();
        g_eventAnswer = TRUE;
        context.SetTextVariable("V", "val");
    }
    void TearDown() override {
        SetClockForTesting(nullptr);
        SetReportEventFunction(nullptr);
    }

    testsupport::TempDir dir;
    REPORT_LOG log;
    RUN_CONTEXT context;
    // Last member, so it is destroyed before the log that owns it and the context it ran with.
    std::unique_ptr<ACTION_WRITE_LOG> action;
};

}  // namespace

TEST_F(WriteLog, AFileEntryIsOneDatedLineInADirectoryMadeForIt) {
    const std::string path = dir.join("logs\\{V}.log");
    // "FILE" and "file" name the same Dest. In the text "\r\n" turns into two spaces and a lone
    // "\n" into one, because each character is replaced by itself.
    Run("Dest=\"FILE\" Qualifier=\"Q\"", "<File>" + path + "</File><Text>first\r\nsecond\nthird {V}</Text>");
    Run("Dest=\"file\"", "<File>" + path + "</File><Text>again</Text>");
    EXPECT_EQ(ReadFile(dir.join("logs\\val.log")),
              "2024-05-06 07:08:09 first  second third val\r\n2024-05-06 07:08:09 again\r\n");
    EXPECT_EQ(context.ResultCode(), ResultOk);
    // The second run has no qualifier and sets plain LogFile and LogDest, so the Q. variables are
    // still those of the first run.
    EXPECT_EQ(Output("Q.LogFile"), dir.join("logs\\val.log"));
    EXPECT_EQ(Output("Q.LogDest"), "file");
    auto appended = log.WithKey("LogFileAppended");
    ASSERT_EQ(appended.size(), 2u);
    EXPECT_EQ(appended[0].level, 4);
    EXPECT_EQ(appended[0].inserts[0], dir.join("logs\\val.log"));
}

TEST_F(WriteLog, AnUnwritablePathFailsAfterTheOutputsAreSet) {
    // A directory stands where the file should be.
    Run("Dest=\"file\" ClearVars=\"1\"", "<File>" + dir.path() + "</File><Text>t</Text>");
    EXPECT_EQ(context.ResultCode(), ResultError);
    // Clearing and setting variables comes before the write, so a failed write does not undo it.
    EXPECT_EQ(context.FindVariable("V"), nullptr);
    EXPECT_EQ(Output("LogFile"), dir.path());
    EXPECT_EQ(Output("LogDest"), "file");
    auto reports = log.Reports();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].level, 3);
    EXPECT_EQ(reports[0].key, "FileShare");
    EXPECT_EQ(reports[0].inserts[0], dir.path());

    log.Clear();
    // 600 characters exceed the 512-byte path buffer. The run reports this and does not try to
    // write to the cut path.
    Run("Dest=\"file\"", "<File>" + dir.join(std::string(600, 'p')) + "</File><Text>t</Text>");
    EXPECT_EQ(context.ResultCode(), ResultError);
    ASSERT_EQ(log.WithKey("PathTooLong").size(), 1u);
}

// The log file's name follows the outside text it was built from: refused
// where that text would leave the pool's folder, marked where it stays.
TEST_F(WriteLog, ALogFileNamedByOutsideTextStaysInThePoolsFolder) {
    const struct {
        const char* line;
        int32_t result;
        std::string written;
    } cases[] = {
        {"..\\escaped", ResultError, dir.join("escaped.log")},
        {"kept", ResultOk, dir.join("logs\\kept.log")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        log.Clear();
        context.SetTextVariable("Line", c.line, OriginOutside);
        Run("Dest=\"file\"", "<File>" + dir.join("logs\\{Line}.log") + "</File><Text>t</Text>");
        EXPECT_EQ(context.ResultCode(), c.result);
        EXPECT_EQ(GetFileAttributesA(c.written.c_str()) != INVALID_FILE_ATTRIBUTES, c.result == ResultOk);
        EXPECT_EQ(log.WithKey("PathLeavesFolder").size(), c.result == ResultOk ? 0u : 1u);
    }
    EXPECT_EQ(context.FindVariable("LogFile")->Origin(), OriginOutside);
}

TEST_F(WriteLog, AnEventLogEntryTakesTheClassAsItsType) {
    struct CASE {
        const char* cls;
        WORD type;
    } cases[] = {
        {"warning", EVENTLOG_WARNING_TYPE},
        {"info", EVENTLOG_INFORMATION_TYPE},
        {"error", EVENTLOG_ERROR_TYPE},
        {"nonsense", EVENTLOG_ERROR_TYPE},
    };
    // "nonsense" shows that an unknown class is still logged, as an error.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.cls);
        g_events.clear();
        log.Clear();
        Run(std::string("Dest=\"applog\" Class=\"") + c.cls + "\"", "<File>x-{V}.log</File><Text>event {V}</Text>");
        ASSERT_EQ(g_events.size(), 1u);
        EXPECT_EQ(g_events[0].type, c.type);
        EXPECT_EQ(g_events[0].text, "event val");
        EXPECT_EQ(context.ResultCode(), ResultOk);
        // LogFile is expanded and set even though this entry goes to the event log and not to a
        // file.
        EXPECT_EQ(Output("LogFile"), "x-val.log");
        EXPECT_EQ(Output("LogDest"), "applog");
        EXPECT_EQ(log.WithKey("AppLogAppended").size(), 1u);
    }
    // From here the recorder refuses the entry, which the action must turn into one report of
    // level 3 and ResultError.
    g_eventAnswer = FALSE;
    log.Clear();
    Run("Dest=\"applog\"", "<Text>refused</Text>");
    EXPECT_EQ(context.ResultCode(), ResultError);
    auto failed = log.WithKey("AppLogAppendFailed");
    ASSERT_EQ(failed.size(), 1u);
    EXPECT_EQ(failed[0].level, 3);
}

TEST_F(WriteLog, AnotherDestEndsWithErrorSilently) {
    Run("Dest=\"printer\"", "<File>" + dir.join("x.log") + "</File><Text>t</Text>");
    // The value matches neither destination, so the result keeps its starting value, ResultError,
    // and nothing is written or reported.
    EXPECT_EQ(context.ResultCode(), ResultError);
    EXPECT_EQ(Output("LogDest"), "");
    EXPECT_TRUE(log.Reports().empty());
    EXPECT_TRUE(g_events.empty());
}

TEST_F(WriteLog, TheServicesOwnLogIsAppendedToUnderTheLogMutex) {
    // Moves the settings to a key for tests before the log file name is written, since the write
    // below asks for the current root.
    SetRegistryRoot("Software\\Plinmark Tests\\WriteLog");
    const std::string own = dir.join("service.log");
    WriteRegistryText(HKEY_LOCAL_MACHINE, GetRegistryRoot(), "Settings", "LogFile", own.c_str());
    // TRUE makes this thread the owner of a newly created mutex, so the writer finds it taken.
    HANDLE mutex = CreateMutexA(nullptr, TRUE, kLogMutexName);
    ASSERT_NE(mutex, nullptr);

    action.reset(new ACTION_WRITE_LOG(&log));
    // The same file by another spelling.
    std::string spelled = own;
    // The action compares full paths without regard to case, so the upper-case spelling must still
    // count as the service's log. The cast matters because toupper is undefined for negative char
    // values other than EOF.
    for (char& ch : spelled) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
    ASSERT_TRUE(actiontest::LoadObject(action.get(), "<WRITE-LOG Dest=\"file\"><File>" + spelled +
                                                         "</File><Text>mine</Text></WRITE-LOG>"));
    WRITER_RUN run = {action.get(), &context};
    // The writer needs its own thread: a Windows mutex lets its owning thread take it again, so a
    // run on this thread would not wait at all.
    HANDLE writer = CreateThread(nullptr, 0, &ExecuteOnThread, &run, 0, nullptr);
    ASSERT_NE(writer, nullptr);
    // While the mutex is held the line waits.
    EXPECT_EQ(WaitForSingleObject(writer, 200), static_cast<DWORD>(WAIT_TIMEOUT));
    // The line has not been written while the writer is held up.
    EXPECT_EQ(ReadFile(own), "");
    ReleaseMutex(mutex);
    // The wait also keeps run, the action and the context alive until the thread has finished with
    // them.
    EXPECT_EQ(WaitForSingleObject(writer, 60000), static_cast<DWORD>(WAIT_OBJECT_0));
    CloseHandle(writer);
    CloseHandle(mutex);
    EXPECT_EQ(ReadFile(own), "2024-05-06 07:08:09 mine\r\n");
    EXPECT_EQ(context.ResultCode(), ResultOk);
    DeleteRegistryKey(HKEY_LOCAL_MACHINE, "Software", "Plinmark Tests");
}

// Run by itself with the event log's debug channel on, this writes a real
// entry, which the channel shows.
TEST(WriteLogEventLog, TheEntryReachesTheEventLog) {
    REPORT_LOG log;
    ACTION_WRITE_LOG action(&log);
    ASSERT_TRUE(actiontest::LoadObject(&action, "<WRITE-LOG Dest=\"applog\" Class=\"warning\">"
                                                "<Text>write-log entry {N}</Text></WRITE-LOG>"));
    RUN_CONTEXT context;
    context.SetTextVariable("N", "42");
    action.Execute(&context);
    // The result code is all that is checked here; the entry itself has to be looked up in the
    // event log.
    EXPECT_EQ(context.ResultCode(), ResultOk);
}

/*
 * Runs real child processes through ACTION_RUN and checks exit codes, results, the stop during a
 * wait, and the command line, directory and priority the child saw; a last test saves the settings
 * to XML and loads them back. The fixture's Start builds an action from XML text, executes it and
 * waits for its end, while the shared log records the reports. The program started is a probe that
 * must lie beside the test executable.
 */
#include "actions/run_program.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/run_context.h"
#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_element.h"
#include "tests/support/test_support.h"

using actiontest::REPORT_LOG;
using testsupport::ReadFile;
using testsupport::TempDir;

namespace {

std::string Probe() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\')) + "\\plm_probe.exe";
}

std::string CurrentDirectory() {
    char path[MAX_PATH];
    GetCurrentDirectoryA(sizeof path, path);
    return path;
}

// -99 stands for a missing variable, so that it cannot be mistaken for -1, the code of a failed
// start.
long OutputLong(RUN_CONTEXT& context, const char* name) {
    VARIABLE* v = context.FindVariable(name);
    return v != nullptr ? v->LongValue() : -99;
}

// The probe's report file: command line, working directory, priority class.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    // Text after the last line end is dropped: "a\nb\n" gives two lines, "a\nb" only one.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

class Run : public ::testing::Test {
protected:
    // The context has to outlive the worker, so Start returns only after WaitForEnd; -1 means that
    // the XML did not load.
    int Start(const std::string& children, RUN_CONTEXT* context) {
        action.reset(new ACTION_RUN(&log));
        if (!actiontest::LoadObject(action.get(), "<RUN Name=\"R\">" + children + "</RUN>")) return -1;
        action->Execute(context);
        return actiontest::WaitForEnd(action.get());
    }
    static std::string Tag(const char* name, const std::string& value) {
        return std::string("<") + name + ">" + value + "</" + name + ">";
    }

    // Declared before action, so it is destroyed after it: the action was given the log's address.
    REPORT_LOG log;
    std::unique_ptr<ACTION_RUN> action;
};

}  // namespace

TEST_F(Run, ExitCodesAndResults) {
    // Only "wait" hands on the real exit code; "continue" gives 0 for a program that has started.
    // 65537 is 0x10001, whose low 16 bits are 1.
    struct CASE {
        std::string program;
        std::string parameters;
        std::string mode;
        long exitCode;
        int32_t result;
    } cases[] = {
        {Probe(), "exit 3", "wait", 3, ResultOk},
        {Probe(), "exit 65537", "wait", 1, ResultOk},  // low 16 bits
        {Probe(), "exit 3", "continue", 0, ResultOk},
        {Probe(), "exit 3", "never-heard-of", 0, ResultOk},  // reads as 0: no wait
        {Probe() + ".missing", "exit 3", "wait", -1, ResultError},
        {"", "", "wait", -1, ResultError},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.program + " " + c.mode);
        // The log is shared by the cases, so reports of the last one must go before the next run
        // is checked.
        log.Clear();
        RUN_CONTEXT context;
        ASSERT_EQ(Start(Tag("Application", c.program) + Tag("Parameters", c.parameters) + Tag("Mode", c.mode),
                        &context),
                  PollEnd);
        EXPECT_EQ(OutputLong(context, "ExitCode"), c.exitCode);
        EXPECT_EQ(context.ResultCode(), c.result);
        EXPECT_TRUE(log.Has("ThreadStart"));
        EXPECT_TRUE(log.Has("ThreadEnd"));
        EXPECT_FALSE(log.Has("ThreadBegin"));
    }
}

TEST_F(Run, KillDuringTheWaitEndsTheWorkerWithoutForce) {
    action.reset(new ACTION_RUN(&log));
    ASSERT_TRUE(actiontest::LoadObject(action.get(), "<RUN Name=\"R\">" + Tag("Application", Probe()) +
                                                         Tag("Parameters", "sleep 20000") + Tag("Mode", "wait") +
                                                         "</RUN>"));
    RUN_CONTEXT context;
    action->Execute(&context);
    while (!log.Has("ThreadStart")) Sleep(1);
    // A worker that had to be ended by force would hold Kill for the whole
    // stop wait first; one that sees the stop in its wait is back at once.
    const DWORD start = GetTickCount();
    action->Kill();
    // The probe would sleep for 20 seconds, so an early return shows that the stop event ended the
    // wait.
    EXPECT_LT(GetTickCount() - start, THREADED_ACTION::kStopWaitMs);
    EXPECT_EQ(action->Poll(), PollEnd);
    EXPECT_TRUE(log.Has("ThreadKilled"));
    // A stopped worker returns before it stores a result, so neither ThreadEnd nor ExitCode may
    // appear.
    EXPECT_FALSE(log.Has("ThreadEnd"));
    EXPECT_EQ(context.FindVariable("ExitCode"), nullptr);
}

TEST_F(Run, TheTextsReachTheProgramAsStored) {
    TempDir dir;
    const std::string out = dir.join("report.txt");
    struct CASE {
        std::string workPath;
        std::string prio;
        std::string directory;
        DWORD priorityClass;
    } cases[] = {
        {dir.path(), "idle", dir.path(), IDLE_PRIORITY_CLASS},
        {"", "high", CurrentDirectory(), HIGH_PRIORITY_CLASS},  // blank: ours
        {"  ", "no-such-prio", CurrentDirectory(), NORMAL_PRIORITY_CLASS},
    };
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.prio);
        // Without this, a report left by the case before could pass for the new one.
        DeleteFileA(out.c_str());
        RUN_CONTEXT context;
        // X has a value, so {X} coming back unchanged in the report shows that the parameters are
        // not expanded.
        context.SetTextVariable("X", "substituted");
        ASSERT_EQ(Start(Tag("Application", Probe()) + Tag("Parameters", "report " + out + " {X}") +
                            Tag("WorkPath", c.workPath) + Tag("Prio", c.prio) + Tag("Mode", "wait"),
                        &context),
                  PollEnd);
        std::vector<std::string> lines = Lines(ReadFile(out));
        ASSERT_EQ(lines.size(), 3u);
        EXPECT_EQ(lines[0], "\"" + Probe() + "\" report " + out + " {X}");
        EXPECT_EQ(lines[1], c.directory);
        EXPECT_EQ(lines[2], std::to_string(c.priorityClass));
    }
}

TEST(RunElement, SavesItsRowsAndLoadsThemBack) {
    REPORT_LOG log;
    // The prio is given as "IDLE" and expected back as "idle": names are matched without regard to
    // case, but come out as the table spells them.
    ACTION_RUN original(&log);
    ASSERT_TRUE(actiontest::LoadObject(&original, "<RUN Name=\"R\"><Application>a.exe</Application>"
                                                  "<Prio>IDLE</Prio><Mode>wait</Mode></RUN>"));
    XML_DOCUMENT document;
    XML_ELEMENT* root = document.RootElement();
    ASSERT_EQ(original.SaveToElement(root), 0);
    EXPECT_STREQ(root->ElementName(), "RUN");
    std::vector<std::string> children;
    for (XML_ELEMENT* c = root->FirstChild(); c != nullptr; c = c->NextSibling()) children.push_back(c->ElementName());
    // PLUGS comes from the base class, the others in the order of kRunTable; Parameters and
    // WorkPath are saved although they were not set.
    EXPECT_EQ(children, (std::vector<std::string>{"PLUGS", "Application", "Mode", "Parameters", "Prio", "WorkPath"}));
    ACTION_RUN copy(&log);
    ASSERT_EQ(copy.LoadFromElement(root), 0);
    char text[100];
    copy.GetAttributeText(RunAttrPrio, text, sizeof text);
    EXPECT_STREQ(text, "idle");
    copy.GetAttributeText(RunAttrMode, text, sizeof text);
    EXPECT_STREQ(text, "wait");
    copy.GetAttributeText(RunAttrApplication, text, sizeof text);
    EXPECT_STREQ(text, "a.exe");
}

/*
 * Drives a wait against a clock the tests set themselves, so hours or months pass without
 * sleeping. The fixture starts the wait at a fixed moment, and each PollAt moves the clock to a
 * number of seconds after it before polling once. Files and directories are real ones in a
 * temporary directory, created, changed or deleted between polls. The tests then compare the poll
 * state, the result code and the variables written to the run context, with most attention to the
 * exact second at which a wait ends.
 */
#include "actions/wait.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <string>
#include <vector>

#include "actions/action_test_support.h"
#include "engine/keywords.h"
#include "engine/run_context.h"
#include "engine/time_units.h"
#include "engine/variable_fixture.h"
#include "tests/support/test_support.h"

using variablefixture::FixedClockScope;
using variablefixture::FixedNow;

namespace {

// The marker tells a variable that was not written from one written with an empty text; several
// tests depend on that difference.
std::string TextOf(RUN_CONTEXT& context, const char* name) {
    char buffer[300];
    if (context.GetVariableText(name, buffer, sizeof buffer) < 0) return "(missing)";
    return buffer;
}

// Expected unit texts come from the same lookup the action uses, so the tests do not fix the
// wording.
std::string UnitText(int32_t unit) {
    char text[100];
    TimeUnitText(unit, text, sizeof text);
    return text;
}

// A wait started at 2024-03-05 12:00:00, polled at moments counted in
// seconds after the start.
class Wait : public ::testing::Test {
protected:
    // Attributes are set before Reset, and the poll before Execute shows that an idle wait reports
    // PollEnd. Execute reads the clock at 12:00:00, which makes that the zero of PollAt.
    void Start(const std::vector<std::pair<const char*, std::string>>& attributes) {
        for (const auto& a : attributes) action.SetAttributeByName(a.first, a.second.c_str());
        ASSERT_EQ(action.Reset(), 0);
        EXPECT_EQ(action.Poll(), PollEnd);
        action.Execute(&context);
    }
    int PollAt(int32_t seconds) {
        // Going back to the start each time makes the argument absolute: PollAt(10) followed by
        // PollAt(11) is one second apart, not eleven.
        clock.Set(2024, 3, 5, 12, 0, 0);
        AddToDateTime(&FixedNow(), 0, 0, 0, 0, 0, seconds);
        return action.Poll();
    }

    FixedClockScope clock{2024, 3, 5, 12, 0, 0};
    testsupport::TempDir dir;
    // Declared before the action, which is given its address and so must be destroyed first.
    actiontest::REPORT_LOG log;
    ACTION_WAIT action{&log};
    RUN_CONTEXT context;
};

}  // namespace

TEST_F(Wait, AFixedTimeEndsAtTheFirstPollPastItsDeadline) {
    Start({{"Time", "10"}, {"Unit", "Seconds"}, {"Qualifier", "W"}});
    EXPECT_EQ(PollAt(0), PollBusy);
    // Second 10 is the deadline itself, which is not yet past; nothing may have been written at
    // this point.
    EXPECT_EQ(PollAt(10), PollBusy);
    EXPECT_EQ(TextOf(context, "W.Mode"), "(missing)");
    EXPECT_EQ(PollAt(11), PollEnd);
    EXPECT_EQ(context.ResultCode(), ResultOk);
    EXPECT_EQ(TextOf(context, "W.Mode"), "fixtime");
    EXPECT_EQ(TextOf(context, "W.Time"), "10");
    EXPECT_EQ(TextOf(context, "W.Unit"), UnitText(UnitSeconds));
    EXPECT_EQ(TextOf(context, "W.File"), "(missing)");
    // The wait is over; later polls do not end it again.
    context.SetResultCode(ResultNone);
    EXPECT_EQ(PollAt(12), PollEnd);
    EXPECT_EQ(context.ResultCode(), ResultNone);
}

TEST_F(Wait, QuartersWaitThreeMonthsAndHaveNoUnitText) {
    Start({{"Time", "1"}, {"Unit", "Quarters"}});
    // A day is 86400 seconds. From 5 March, 89 days lead to 2 June, and 92 days (26 + 30 + 31 + 5)
    // to 5 June.
    EXPECT_EQ(PollAt(89 * 86400), PollBusy);
    EXPECT_EQ(PollAt(92 * 86400), PollBusy);  // 5 June 12:00, the deadline itself
    EXPECT_EQ(PollAt(92 * 86400 + 1), PollEnd);
    // Empty rather than "(missing)": the variable is written although the unit has no text.
    EXPECT_EQ(TextOf(context, "Unit"), "");
}

TEST_F(Wait, AFileThatExistsEndsTheWaitAtOnce) {
    std::string file = dir.join("here.txt");
    ASSERT_TRUE(testsupport::WriteFile(file, "x"));
    // With Time 0 the deadline equals the start, so the poll at second 0 still looks for the file.
    // The upper-case mode name must be found too.
    Start({{"Mode", "FILEEXIST"}, {"Time", "0"}, {"File", file}});
    EXPECT_EQ(PollAt(0), PollEnd);
    EXPECT_EQ(context.ResultCode(), ResultOk);
    EXPECT_EQ(TextOf(context, "File"), file);
    // The watch is off here, yet its default of 20 seconds is still written as an output.
    EXPECT_EQ(TextOf(context, "WatchTime"), "20");
    EXPECT_EQ(TextOf(context, "WatchUnit"), UnitText(UnitSeconds));
    EXPECT_EQ(TextOf(context, "Folder"), "(missing)");
}

TEST_F(Wait, AWatchedFileMustKeepItsSizeForTheWholeWatch) {
    std::string file = dir.join("growing.txt");
    // The limit lies at second 120, far beyond the last poll, so no result here can come from the
    // deadline.
    Start({{"Mode", "fileexist"}, {"Time", "2"}, {"Unit", "Minutes"}, {"File", file},
           {"FileSizeActive", "1"}, {"FileSizeTime", "20"}});
    EXPECT_EQ(PollAt(1), PollBusy);
    ASSERT_TRUE(testsupport::WriteFile(file, "part"));
    EXPECT_EQ(PollAt(2), PollBusy);  // the watch starts: ends at 22
    EXPECT_EQ(PollAt(10), PollBusy);
    // Grows the file from 4 to 8 bytes; the watch compares sizes, not contents.
    ASSERT_TRUE(testsupport::WriteFile(file, "part two"));
    EXPECT_EQ(PollAt(17), PollBusy);  // the size changed
    EXPECT_EQ(PollAt(18), PollBusy);  // a new watch: ends at 38
    // A file that is gone for a while leaves the watch as it is.
    ASSERT_EQ(DeleteFileA(file.c_str()), TRUE);
    EXPECT_EQ(PollAt(30), PollBusy);
    // The same 8 bytes come back, so the size still matches the one recorded at second 18 and the
    // watch keeps its end at 38.
    ASSERT_TRUE(testsupport::WriteFile(file, "part two"));
    EXPECT_EQ(PollAt(37), PollBusy);
    EXPECT_EQ(PollAt(38), PollEnd);
    EXPECT_EQ(context.ResultCode(), ResultOk);
}

TEST_F(Wait, ConditionsNotMetBeforeTheDeadlineEndWithTimeout) {
    std::string file = dir.join("busy.txt");
    ASSERT_TRUE(testsupport::WriteFile(file, "x"));
    struct CASE {
        std::vector<std::pair<const char*, std::string>> attributes;
        const char* modeText;
        const char* extra;  // an output of the mode
        std::string extraValue;
    } cases[] = {
        {{{"Mode", "direxist"}, {"Time", "1"}, {"Unit", "Minutes"}, {"Directory", dir.join("none")}},
         "direxist", "Folder", dir.join("none")},
        // The watch of 2 minutes cannot end within the 1 minute.
        {{{"Mode", "fileexist"}, {"Time", "1"}, {"Unit", "Minutes"}, {"File", file},
          {"FileSizeActive", "1"}, {"FileSizeTime", "2"}, {"FileSizeUnit", "Minutes"}},
         "fileexist", "WatchUnit", UnitText(UnitMinutes)},
        {{{"Mode", "sometime"}, {"Time", "1"}, {"Unit", "Minutes"}}, "", "Time", "1"},
    };
    // Each case gets its own action and context, so no attribute or variable carries over from the
    // case before.
    for (const CASE& c : cases) {
        SCOPED_TRACE(c.modeText);
        ACTION_WAIT fresh(&log);
        RUN_CONTEXT run;
        for (const auto& a : c.attributes) fresh.SetAttributeByName(a.first, a.second.c_str());
        fresh.Reset();
        clock.Set(2024, 3, 5, 12, 0, 0);
        fresh.Execute(&run);
        // For the watched file this poll starts the watch, which would end at 12:02:00, a minute
        // after the limit.
        EXPECT_EQ(fresh.Poll(), PollBusy);
        // Exactly at the deadline the wait is still busy; one second later it times out.
        clock.Set(2024, 3, 5, 12, 1, 0);
        EXPECT_EQ(fresh.Poll(), PollBusy);
        clock.Set(2024, 3, 5, 12, 1, 1);
        EXPECT_EQ(fresh.Poll(), PollEnd);
        EXPECT_EQ(run.ResultCode(), ResultTimeout);
        // The unknown mode "sometime" has no name to give back, so its expected text is empty.
        EXPECT_EQ(TextOf(run, "Mode"), c.modeText);
        EXPECT_EQ(TextOf(run, c.extra), c.extraValue);
    }
}

TEST_F(Wait, ADirectoryThatAppearsEndsTheWait) {
    std::string sub = dir.join("later");
    // No Time is given, so the default of 10 seconds applies and both polls fall within it.
    Start({{"Mode", "direxist"}, {"Directory", sub}});
    EXPECT_EQ(PollAt(1), PollBusy);
    ASSERT_EQ(CreateDirectoryA(sub.c_str(), nullptr), TRUE);
    EXPECT_EQ(PollAt(2), PollEnd);
    EXPECT_EQ(context.ResultCode(), ResultOk);
    EXPECT_EQ(TextOf(context, "Folder"), sub);
}

TEST_F(Wait, ClearVarsWithoutCreateVarsLeavesOnlyTheResult) {
    context.SetTextVariable("Old", "o");
    Start({{"Time", "0"}, {"ClearVars", "1"}, {"CreateVars", "0"}});
    EXPECT_EQ(PollAt(1), PollEnd);
    // The old variable is gone and no output took its place, while the result code is set even
    // with CreateVars off.
    EXPECT_EQ(context.First(), nullptr);
    EXPECT_EQ(context.ResultCode(), ResultOk);
}

TEST_F(Wait, AttributesAndOutputList) {
    ASSERT_TRUE(actiontest::LoadObject(
        &action, "<WAIT><Mode>fileexist</Mode><Time>5</Time><Unit>Hours</Unit>"
                 "<FileSizeUnit>nonsense</FileSizeUnit><File>C:\\a.txt</File></WAIT>"));
    char text[600];
    action.GetAttributeText(WaitAttrUnit, text, sizeof text);
    EXPECT_STREQ(text, "Hours");
    action.GetAttributeText(WaitAttrFileSizeUnit, text, sizeof text);
    EXPECT_STREQ(text, "");
    // Id 1 belongs neither to the base class nor to the wait.
    EXPECT_EQ(action.GetAttributeText(1, text, sizeof text), -1);
    action.ListOutputVariables(text, sizeof text);
    // Mode fileexist adds the file and watch outputs but not Folder, which only direxist has.
    EXPECT_STREQ(text, "Mode,string\tTime,long\tUnit,string\tFile,string\tWatchTime,long\tWatchUnit,string");
    // A long path is kept whole, not cut to a path that may name another file.
    std::string longPath = "C:\\" + std::string(600, 'd');
    action.SetAttributeByName("File", longPath.c_str());
    action.GetAttributeText(WaitAttrFile, text, sizeof text);
    // The path has 603 characters and the buffer 600 bytes, so the text read back is cut to 599
    // and the terminator.
    EXPECT_EQ(std::string(text), longPath.substr(0, 599));

    XML_DOCUMENT document;
    ASSERT_EQ(action.SaveToElement(document.RootElement()), 0);
    EXPECT_STREQ(document.RootElement()->ElementName(), "WAIT");
    document.RootElement()->ChildText("Mode", text, sizeof text);
    EXPECT_STREQ(text, "fileexist");
}

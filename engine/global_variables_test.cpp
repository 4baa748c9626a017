/*
 * Checks the process-wide Sys, Env and Par variable lists by filling them and reading them back
 * through a run context. The Sys and Env tests feed the init functions from fakes that answer out
 * of static maps, so expected texts do not depend on the real machine. Those maps outlive a test,
 * so a test that relies on one assigns it whole before calling init. The Par tests write a real
 * parameters.xml to a temporary directory and watch the report sink. Each test holds a
 * ProcessWideListsScope, since the lists are shared by the process.
 */
#include "engine/global_variables.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "engine/process_wide_lists.h"
#include "engine/report.h"
#include "engine/run_context.h"
#include "engine/variable_fixture.h"
#include "foundation/strings.h"
#include "tests/support/test_support.h"

using variablefixture::FixedClockScope;
using variablefixture::ProcessWideListsScope;

namespace {

// A made-up machine: its environment and its .oem keys.
std::map<std::string, std::string>& FakeEnvironment() {
    static std::map<std::string, std::string> environment;
    return environment;
}
std::map<std::string, std::string>& FakeOem() {
    static std::map<std::string, std::string> oem;
    return oem;
}

void FakeComputerName(char* out, int capacity) { CopyBounded(out, "BUILDHOST", capacity); }
void FakeFileVersion(char* out, int capacity) { CopyBounded(out, "3.1.4", capacity); }
// The key is matched exactly. A key that is not in the map gives an empty text, which the display
// name check relies on.
void FakeOemSetting(const char* key, char* out, int capacity) {
    auto found = FakeOem().find(key);
    CopyBounded(out, found != FakeOem().end() ? found->second.c_str() : "", capacity);
}
// Puts a tab after every name, the last one included, so names A and B come out as A, tab, B, tab.
// The map is sorted, so the names come in byte order.
void FakeEnvironmentNames(char* out, int capacity) {
    CopyBounded(out, "", capacity);
    for (const auto& entry : FakeEnvironment()) {
        AppendBounded(out, entry.first.c_str(), capacity);
        AppendBounded(out, "\t", capacity);
    }
}
// Answers 1 for a name that was found, even with an empty value, and 0 for a missing name or a
// value that does not fit. The output is emptied first, so both failures leave it empty.
int FakeEnvironmentValue(const char* name, char* out, int capacity) {
    CopyBounded(out, "", capacity);
    auto found = FakeEnvironment().find(name);
    if (found == FakeEnvironment().end()) return 0;
    // The terminator needs a byte too: with a capacity of 1000, a value of 999 characters fits and
    // one of 1000 does not.
    if (static_cast<int>(found->second.size()) >= capacity) return 0;
    CopyBounded(out, found->second.c_str(), capacity);
    return 1;
}

// The functions are matched to the fields by position. The first two have the same signature, so
// swapping them would still compile.
const GLOBAL_VARIABLE_SOURCES kFakeSources = {
    FakeComputerName, FakeFileVersion, FakeOemSetting, FakeEnvironmentNames, FakeEnvironmentValue,
};

// Reads a variable as any run reads it: through an ordinary run context.
std::string Read(const char* name) {
    RUN_CONTEXT run;
    char text[2000];
    // A negative result becomes a marker text, so that a test can tell a missing variable from one
    // with an empty value.
    if (run.GetVariableText(name, text, sizeof text) < 0) return "<missing>";
    return text;
}

// Keeps list order and duplicates, so that tests can compare both.
std::vector<std::string> Names(RUN_CONTEXT& list) {
    std::vector<std::string> names;
    for (VARIABLE* v = list.First(); v != nullptr; v = v->next) names.push_back(v->Name());
    return names;
}

// Every service message with all its inserts.
struct MESSAGE {
    std::string key;
    std::string inserts[3];
};
std::vector<MESSAGE>& Messages() {
    static std::vector<MESSAGE> messages;
    return messages;
}
// Collects messages for as long as it lives. The sink holds plain function pointers without an
// object, so Write is static and the messages go to a static vector, which each new recorder
// clears.
class MessageRecorder {
public:
    MessageRecorder() {
        Messages().clear();
        // Static because SetReportSink gets its address, which must stay valid after the
        // constructor returns.
        static const REPORT_SINK sink{[] { return 4; }, &MessageRecorder::Write};
        SetReportSink(&sink);
    }
    ~MessageRecorder() { SetReportSink(nullptr); }

private:
    static void Write(int, const char*, const char* key, const char*, const char* const inserts[4]) {
        MESSAGE message{key != nullptr ? key : "", {}};
        // Keeps the first three of the four inserts. A null insert becomes empty text, because a
        // std::string must not be built from a null pointer.
        for (int i = 0; i < 3; ++i) message.inserts[i] = inserts[i] != nullptr ? inserts[i] : "";
        Messages().push_back(message);
    }
};

TEST(SystemVariables, HoldsTheClockAndTheStaticValuesInOrder) {
    ProcessWideListsScope lists;
    FakeOem() = {{"ServiceName", "Runner"}};
    InitSystemVariablesFrom(kFakeSources);
    EXPECT_EQ(Names(SysVariableList()),
              (std::vector<std::string>{
                  "Sys.Date.Day", "Sys.Date.Month", "Sys.Date.Year", "Sys.Time.Hour",
                  "Sys.Time.Minute", "Sys.Time.Second", "Sys.Date.YYYYMMDD", "Sys.Date.HHMMSS",
                  "Sys.Tomorrow.Day", "Sys.Tomorrow.Month", "Sys.Tomorrow.Year",
                  "Sys.Computer.Name", "Sys.Version", "Sys.Service.Name",
                  "Sys.Service.DisplayName"}));
    EXPECT_EQ(Read("Sys.Computer.Name"), "BUILDHOST");
    // Written in lower case on purpose: lookups ignore the case of a variable name.
    EXPECT_EQ(Read("sys.version"), "3.1.4");
    EXPECT_EQ(Read("Sys.Service.Name"), "Runner");
    // A key the .oem file lacks reads empty.
    EXPECT_EQ(Read("Sys.Service.DisplayName"), "");
}

TEST(SystemVariables, ClockValuesShowTheTimeOfEachRead) {
    ProcessWideListsScope lists;
    // The list is filled once, before the clock is fixed, and not refilled for the cases below.
    // Values stored at this point would therefore fail; they have to be worked out at each read.
    InitSystemVariablesFrom(kFakeSources);
    struct CASE {
        int year, month, day, hour, minute, second;
        std::vector<std::pair<const char*, const char*>> reads;
    };
    // The first case needs zero padding in every two-digit field. The second carries tomorrow over
    // the end of a month and a year, from 2023-12-31 to 2024-01-01. The third falls in a leap
    // year, so the day after February 28 is February 29.
    const CASE cases[] = {
        {2024, 3, 5, 9, 7, 2,
         {{"Sys.Date.Day", "05"},
          {"Sys.Date.Month", "03"},
          {"Sys.Date.Year", "2024"},
          {"Sys.Time.Hour", "09"},
          {"Sys.Time.Minute", "07"},
          {"Sys.Time.Second", "02"},
          {"Sys.Date.YYYYMMDD", "2024-03-05"},
          {"Sys.Date.HHMMSS", "09:07:02"},
          {"Sys.Tomorrow.Day", "06"}}},
        {2023, 12, 31, 23, 59, 59,
         {{"Sys.Tomorrow.Day", "01"}, {"Sys.Tomorrow.Month", "01"}, {"Sys.Tomorrow.Year", "2024"}}},
        {2024, 2, 28, 12, 0, 0, {{"Sys.Tomorrow.Day", "29"}, {"Sys.Tomorrow.Month", "02"}}},
    };
    FixedClockScope clock(2000, 1, 1, 0, 0, 0);
    for (const CASE& c : cases) {
        clock.Set(c.year, c.month, c.day, c.hour, c.minute, c.second);
        for (const auto& read : c.reads) EXPECT_EQ(Read(read.first), read.second) << read.first;
    }
}

TEST(EnvironmentVariables, OneVariablePerNameFoundWithoutRegardToCase) {
    ProcessWideListsScope lists;
    // Longer than the name a variable keeps, so the stored name is cut.
    const std::string longName(210, 'N');
    FakeEnvironment() = {
        {"Path", "C:\\Windows;C:\\Tools"},
        {"EMPTY", ""},
        {"LONGVALUE", std::string(1000, 'x')},
        {"FITS", std::string(999, 'y')},
        {longName, "cut"},
    };
    InitEnvironmentVariablesFrom(kFakeSources);
    EXPECT_EQ(Read("Env.PATH"), "C:\\Windows;C:\\Tools");
    EXPECT_EQ(Read("env.path"), "C:\\Windows;C:\\Tools");
    EXPECT_EQ(Read("Env.EMPTY"), "");
    // A value that does not fit its buffer is stored empty, never cut.
    EXPECT_EQ(Read("Env.LONGVALUE"), "");
    // With 999 characters this is the longest value that fits; LONGVALUE is one character longer.
    EXPECT_EQ(Read("Env.FITS"), std::string(999, 'y'));
    // A name cut to fit names no variable of the environment.
    const std::string cutName = "Env." + longName.substr(0, 195);
    // The prefix and 195 characters make a name of 199. The variable exists but reads empty
    // instead of "cut", because the value is not found under the shortened name.
    EXPECT_EQ(Read(cutName.c_str()), "");
    // All five names are listed, including the two whose values could not be fetched: a failed
    // value empties a variable but does not drop it.
    EXPECT_EQ(Names(EnvVariableList()).size(), 5u);
    EXPECT_EQ(Read("Env.Missing"), "<missing>");
}

// Gives each test its own directory, lists scope and message recorder.
class ParameterVariables : public ::testing::Test {
protected:
    // The directory as the service names it; the trailing separator makes
    // the joined path valid in both trees.
    std::string Directory() const { return dir.path() + "/"; }
    // Returns void because ASSERT_TRUE needs that. A failed write ends this helper, not the test
    // that called it.
    void WriteParameters(const std::string& text) {
        ASSERT_TRUE(testsupport::WriteFile(dir.join("parameters.xml"), text));
    }

    // Members are destroyed in reverse order: the recorder goes first, then the lists scope, and
    // the directory last.
    testsupport::TempDir dir;
    ProcessWideListsScope lists;
    MessageRecorder messages;
};

TEST_F(ParameterVariables, OneVariablePerNamedChildOfTheRoot) {
    const std::string longName(120, 'L');
    // The tag name does not matter, only the name attribute: "anything" gives Par.Mode, whose
    // value is the text before its child element. The children with no name or a blank one are
    // skipped, and the second Target is kept as an entry of its own.
    WriteParameters("<?xml version=\"1.0\"?>\n<PARAMETERS>"
                    "<param name=\"Target\">C:\\Out</param>"
                    "<anything name=\"Mode\">fast<sub/></anything>"
                    "<param>unnamed</param>"
                    "<param name=\"  \">blank</param>"
                    "<param name=\"Target\">second</param>"
                    "<param name=\"" + longName + "\">long</param>"
                    "</PARAMETERS>");
    // A leftover entry, to show that loading empties the list before it fills it.
    ParVariableList().AppendVariable(VARIABLE::Create("Par.Stale", "old"));
    LoadParameterVariables(Directory().c_str());
    // The prefix and 95 characters make 99, the length to which the 124 characters of the full
    // name are cut.
    const std::string cutName = "Par." + longName.substr(0, 95);
    EXPECT_EQ(Names(ParVariableList()),
              (std::vector<std::string>{"Par.Target", "Par.Mode", "Par.Target", cutName}));
    // Two of one name: lookups find the first.
    EXPECT_EQ(Read("Par.target"), "C:\\Out");
    EXPECT_EQ(Read("Par.Mode"), "fast");
    EXPECT_EQ(Read("Par.Stale"), "<missing>");
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ParameterVariables, NoFileOrNoDirectoryLeavesTheListEmptyWithoutReport) {
    // The cast gives all three entries the type const char*; a bare nullptr would keep the list's
    // type from being deduced.
    for (const char* directory : {static_cast<const char*>(nullptr), "", "   "}) {
        ParVariableList().AppendVariable(VARIABLE::Create("Par.Stale", "old"));
        LoadParameterVariables(directory);
        EXPECT_EQ(ParVariableList().First(), nullptr);
    }
    // This time the directory exists but holds no parameters.xml, since the test has not written
    // one.
    ParVariableList().AppendVariable(VARIABLE::Create("Par.Stale", "old"));
    LoadParameterVariables(Directory().c_str());
    EXPECT_EQ(ParVariableList().First(), nullptr);
    // Covers all four loads above, because the recorder clears its messages only when it is built.
    EXPECT_TRUE(Messages().empty());
}

TEST_F(ParameterVariables, AMalformedFileIsReportedWithItsPlaceAndGivesNothing) {
    // The param element on the third line is closed by a para tag, which is the error the message
    // has to place.
    WriteParameters("<?xml version=\"1.0\"?>\n<PARAMETERS>\n  <param name=\"A\">1</para>\n"
                    "</PARAMETERS>");
    LoadParameterVariables(Directory().c_str());
    EXPECT_EQ(ParVariableList().First(), nullptr);
    // An ASSERT, so that the test stops here instead of indexing an empty vector below.
    ASSERT_EQ(Messages().size(), 1u);
    const MESSAGE& message = Messages()[0];
    EXPECT_EQ(message.key, "XmlCtlUnmatchingAntitag");
    EXPECT_NE(message.inserts[0].find("parameters.xml"), std::string::npos);
    EXPECT_EQ(message.inserts[1], "3");
    EXPECT_NE(message.inserts[2], "0");
}

}  // namespace

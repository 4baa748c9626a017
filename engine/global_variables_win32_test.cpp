/*
 * Runs the system and environment variables against the real Windows sources. The tests change the
 * process's own environment and put an .oem file beside the test program, so each has to undo its
 * changes for the next.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/global_variables.h"
#include "engine/run_context.h"
#include "engine/variable_fixture.h"
#include "tests/support/test_support.h"

using variablefixture::ProcessWideListsScope;

namespace {

std::string Read(const char* name) {
    RUN_CONTEXT run;
    char text[2000];
    if (run.GetVariableText(name, text, sizeof text) < 0) return "<missing>";
    return text;
}

// The .oem file beside this test program, removed again at the end.
class OemFile {
public:
    explicit OemFile(const std::string& content) {
        char own[MAX_PATH];
        GetModuleFileNameA(nullptr, own, sizeof own);
        path_ = own;
        // Swaps the program's extension for .oem, so tests.exe leads to tests.oem in the same
        // directory.
        path_ = path_.substr(0, path_.rfind('.')) + ".oem";
        written_ = testsupport::WriteFile(path_, content);
    }
    ~OemFile() { DeleteFileA(path_.c_str()); }
    bool written() const { return written_; }

private:
    std::string path_;
    bool written_ = false;
};

TEST(GlobalVariablesFromWindows, ServiceNamesComeFromTheOemFile) {
    ProcessWideListsScope lists;
    // The two lines differ on purpose: blanks around the equals sign and the quotes around a value
    // are not part of what is read.
    OemFile oem("[OEM]\r\nServiceName=Night Runner\r\nServiceDisplayName = \"Night Runner Server\"\r\n");
    ASSERT_TRUE(oem.written());
    InitSystemVariables();
    EXPECT_EQ(Read("Sys.Service.Name"), "Night Runner");
    EXPECT_EQ(Read("Sys.Service.DisplayName"), "Night Runner Server");
    char computer[MAX_COMPUTERNAME_LENGTH + 1];
    // In and out: the buffer size on entry, the length of the name on return.
    DWORD size = sizeof computer;
    ASSERT_TRUE(GetComputerNameA(computer, &size));
    EXPECT_EQ(Read("Sys.Computer.Name"), computer);
}

// Needs the directory to be free of the .oem file, which is why OemFile deletes its file in the
// destructor.
TEST(GlobalVariablesFromWindows, WithoutOemFileTheServiceNamesAreEmpty) {
    ProcessWideListsScope lists;
    InitSystemVariables();
    EXPECT_EQ(Read("Sys.Service.Name"), "");
    EXPECT_EQ(Read("Sys.Service.DisplayName"), "");
}

TEST(GlobalVariablesFromWindows, EnvironmentAtStartUp) {
    ProcessWideListsScope lists;
    ASSERT_TRUE(SetEnvironmentVariableA("PlmEventsValue", "C:\\Out"));
    ASSERT_TRUE(SetEnvironmentVariableA("PlmEventsLong", std::string(1200, 'x').c_str()));
    InitEnvironmentVariables();
    // Changed after the list was filled; the reads below still expect the value from start-up.
    SetEnvironmentVariableA("PlmEventsValue", "changed later");
    EXPECT_EQ(Read("Env.PLMEVENTSVALUE"), "C:\\Out");
    EXPECT_EQ(Read("env.plmeventsvalue"), "C:\\Out");
    // The 1200 characters do not fit the value buffer, so the variable exists but is empty.
    EXPECT_EQ(Read("Env.PlmEventsLong"), "");
    // A null value removes the variable from the environment of this process.
    SetEnvironmentVariableA("PlmEventsValue", nullptr);
    SetEnvironmentVariableA("PlmEventsLong", nullptr);
}

}  // namespace

/*
 * Runs the Windows functions against the real system: processes, registry keys, files and the
 * event log. Work that needs a program of its own goes through plm_probe.exe beside this test,
 * which RunProcess starts and which answers by its exit code or by a file that the test reads
 * back. Calls that would restart the machine or show a box are replaced by functions defined here,
 * which note the call in a global and return a prepared answer. Tests that install such a function
 * pass null to its setter at the end, so that later tests do not meet it.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/catalogue.h"
#include "foundation/event_log.h"
#include "foundation/popup.h"
#include "foundation/programs.h"
#include "foundation/registry.h"
#include "foundation/restart.h"
#include "foundation/system_info.h"
#include "foundation/wine_unix_helpers.h"
#include "tests/support/test_support.h"

using testsupport::ReadFile;
using testsupport::TempDir;
using testsupport::WriteFile;

namespace {

// The last backslash is left off, so callers add their own.
std::string OwnDirectory() {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string s = path;
    return s.substr(0, s.find_last_of('\\'));
}

std::string Probe() { return OwnDirectory() + "\\plm_probe.exe"; }

// ---- programs ----

TEST(RunProcess, CommandLineDirectoryAndPriority) {
    TempDir dir;
    const std::string out = dir.join("report.txt");
    struct Case {
        int priority;
        DWORD priorityClass;
    } cases[] = {{2, HIGH_PRIORITY_CLASS}, {4, IDLE_PRIORITY_CLASS}, {0, NORMAL_PRIORITY_CLASS}};
    for (const Case& c : cases) {
        const std::string arguments = "report " + out + " -a b";
        ASSERT_EQ(RunProcess(Probe().c_str(), arguments.c_str(), dir.path().c_str(), c.priority, 1), 0);
        const std::string report = ReadFile(out);
        // The report begins with the command line, in which RunProcess has put the quoted path
        // ahead of the arguments. Directory and priority class are searched for with a newline on
        // both sides, so that a piece of a longer line does not match.
        const std::string expected = "\"" + Probe() + "\" " + arguments + "\n";
        EXPECT_EQ(report.substr(0, expected.size()), expected);
        EXPECT_NE(report.find("\n" + dir.path() + "\n"), std::string::npos) << report;
        EXPECT_NE(report.find("\n" + std::to_string(c.priorityClass) + "\n"), std::string::npos) << report;
    }
}

TEST(RunProcess, ExitCodesAndFailures) {
    // 70000 - 65536 = 4464, and -1 has all 16 bits set, which is 65535. An exit code of the
    // program can therefore not be taken for the -1 that reports a failed start.
    EXPECT_EQ(RunProcess(Probe().c_str(), "exit 70000", nullptr, 0, 1), 4464);  // low 16 bits
    EXPECT_EQ(RunProcess(Probe().c_str(), "exit -1", nullptr, 0, 1), 65535);
    EXPECT_EQ(RunProcess(Probe().c_str(), "exit 3", nullptr, 0, 0), 0);       // no wait
    EXPECT_EQ(RunProcess(Probe().c_str(), "  ", nullptr, 0, 1), 2);           // only the quoted path
    EXPECT_EQ(RunProcess("Z:\\no\\such.exe", "x", nullptr, 0, 1), -1);

    // The longest line runs; one character more is refused, never cut.
    const int room = 2999 - static_cast<int>(Probe().size()) - 3;
    // The line may hold 2999 characters, of which the path, its two quotes and the blank after it
    // take size + 3. "exit 5 " is 7 characters long, so room - 7 fillers bring the line exactly to
    // its limit.
    const std::string fits = "exit 5 " + std::string(room - 7, 'x');
    EXPECT_EQ(RunProcess(Probe().c_str(), fits.c_str(), nullptr, 0, 1), 5);
    EXPECT_EQ(RunProcess(Probe().c_str(), (fits + "x").c_str(), nullptr, 0, 1), -1);
}

// Signals that it runs and then sleeps without end, so that only KillThread can finish it.
DWORD WINAPI WaitForever(void* started) {
    SetEvent(static_cast<HANDLE>(started));
    Sleep(INFINITE);
    return 0;
}

TEST(Threads, StartKillAndClose) {
    // Killed only once it waits: a thread ended while the runtime still sets
    // it up can take the runtime's locks with it.
    HANDLE started = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE thread = StartThread(WaitForever, started);
    ASSERT_NE(thread, nullptr);
    ASSERT_EQ(WaitForSingleObject(started, 10000), WAIT_OBJECT_0);
    CloseHandle(started);
    EXPECT_NE(KillThread(thread, -1), 0);
    // The wait has to come before the exit code is read, as a thread that still runs reports
    // STILL_ACTIVE. The code -1 given to KillThread then shows as 0xFFFFFFFF, because Windows
    // keeps exit codes unsigned.
    ASSERT_EQ(WaitForSingleObject(thread, 5000), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeThread(thread, &code);
    EXPECT_EQ(code, 0xFFFFFFFFu);
    CloseThreadHandle(thread);
    EXPECT_EQ(StartThread(nullptr, nullptr), nullptr);
}

// ---- catalogue from the program's place ----

std::string CatalogueThroughProbe(const std::string& probe, int language, const char* section,
                                  const char* key, const char* insert) {
    // The catalogue is searched from the place of the running program, so the lookup has to happen
    // inside the given probe. Its text comes back through a file.
    TempDir out;
    const std::string file = out.join("text.txt");
    std::string arguments = "catalogue " + file + " " + std::to_string(language) + " " + section + " " + key;
    if (insert != nullptr) arguments += std::string(" ") + insert;
    // The last argument 1 makes RunProcess wait, so the file is complete before it is read.
    if (RunProcess(probe.c_str(), arguments.c_str(), nullptr, 0, 1) != 0) return "(probe failed)";
    return ReadFile(file);
}

TEST(Catalogue, BesideTheProgramElseInCommon) {
    TempDir dir;
    CreateDirectoryA(dir.join("bin").c_str(), nullptr);
    CreateDirectoryA(dir.join("common").c_str(), nullptr);
    const std::string probe = dir.join("bin\\plm_probe.exe");
    // With a copy of the probe in bin, the directories made above are the ones searched: bin
    // itself first, then common next to it.
    ASSERT_TRUE(CopyFileA(Probe().c_str(), probe.c_str(), FALSE));
    // The language is padded to three digits in the file name, so 7 reads messages-007.txt. The
    // file holds the escape \x21, which comes out as "!". The lookup below spells section and key
    // in another case and must still find them.
    WriteFile(dir.join("bin\\messages-007.txt"), "[RunInfo]\r\nGreet=Beside %1\\x21\r\n");
    // The quotes around the value are dropped, and the \t in the file becomes a TAB.
    WriteFile(dir.join("common\\messages-123.txt"), "[MESSAGES]\r\nGreet = \"In common\\t%1\"\r\n");

    EXPECT_EQ(CatalogueThroughProbe(probe, 7, "RUNINFO", "greet", "a"), "Beside a!");
    EXPECT_EQ(CatalogueThroughProbe(probe, 123, "messages", "Greet", "b"), "In common\tb");
    // There is no file for language 999, so the key itself comes back as the text.
    EXPECT_EQ(CatalogueThroughProbe(probe, 999, "MESSAGES", "ServiceStarted", "1.0"), "ServiceStarted");
}

TEST(Catalogue, DeliveredFilesHoldTheTexts) {
    char text[200];
    // A missing key gives its own name, so the gap shows in the text, while a blank key gives an
    // empty one.
    struct Case {
        int language;
        const char* section;
        const char* key;
        const char* expected;
    } cases[] = {
        {40, "MESSAGES", "ServiceStarted", "Service started, version 1.2.3."},
        {44, "RETURNCODES", "Timeout", "Timeout"},
        {49, "MESSAGES", "ServiceStarted", "Dienst gestartet, Version 1.2.3."},
        {40, "MESSAGES", "NoSuchKey", "NoSuchKey"},
        {40, "MESSAGES", "  ", ""},
    };
    for (const Case& c : cases) {
        SetCatalogLanguage(c.language);
        GetCatalogMessage(text, sizeof text, c.section, c.key, "1.2.3", nullptr, nullptr, nullptr);
        EXPECT_STREQ(text, c.expected) << c.language << " " << c.key;
    }
    // The language stays set after this test, so it is put to a known value for the tests that
    // follow.
    SetCatalogLanguage(40);
}

// ---- settings and system queries ----

class RegistryTest : public ::testing::Test {
protected:
    // Each test gets the key with one short value and one of 50 characters, which is meant to
    // overrun a small buffer.
    void SetUp() override {
        ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\PlmFoundationTest\\Sub", 0, nullptr, 0,
                                  KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_SUCCESS);
        Set("Name", "value");
        Set("Long", std::string(50, 'x').c_str());
    }
    void TearDown() override {
        RegCloseKey(key);
        // RegDeleteKeyA refuses a key that still has subkeys, so Sub must go before its parent.
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PlmFoundationTest\\Sub");
        RegDeleteKeyA(HKEY_CURRENT_USER, "Software\\PlmFoundationTest");
    }
    void Set(const char* name, const char* text) {
        // The stored size of a REG_SZ value includes its NUL, hence the + 1.
        RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                       static_cast<DWORD>(strlen(text) + 1));
    }
    HKEY key = nullptr;
};

TEST_F(RegistryTest, ReadsValueOrKeepsDefault) {
    struct Case {
        const char* subKey;
        const char* name;
        int capacity;
        const char* expected;
    } cases[] = {
        {"Sub", "Name", 100, "value"},
        {"Sub", "Missing", 100, "dflt"},
        {"NoKey", "Name", 100, "dflt"},
        {"Sub", "Long", 20, "dflt"},  // larger than the buffer
        {"Sub", "Name", 6, "value"},  // exactly fits with its terminator
    };
    for (const Case& c : cases) {
        char out[100];
        ReadRegistryString(HKEY_CURRENT_USER, "Software\\PlmFoundationTest", c.subKey, c.name, "dflt", out,
                           c.capacity);
        EXPECT_STREQ(out, c.expected) << c.subKey << "\\" << c.name;
    }
    char same[100] = "mine";
    // Default and output are the same buffer here, so the function must not clear its output
    // before it has used the default.
    ReadRegistryString(HKEY_CURRENT_USER, "Software\\PlmFoundationTest", "Sub", "Missing", same, same,
                       sizeof same);
    EXPECT_STREQ(same, "mine");
}

TEST(Settings, ReadBelowTheRegistryRoot) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\PlmFoundationTest\\Settings", 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "ServerLanguage", 0, REG_SZ, reinterpret_cast<const BYTE*>("49"), 3);
    RegCloseKey(key);
    // Settings are found below this root in HKEY_LOCAL_MACHINE: root, section and value name
    // together lead to the "49" stored above. Writing there takes more rights than the tests below
    // HKEY_CURRENT_USER need.
    SetRegistryRoot("Software\\PlmFoundationTest");
    char out[20];
    ReadSettingString("Settings", "ServerLanguage", "40", out, sizeof out);
    EXPECT_STREQ(out, "49");
    ReadSettingString("Settings", "Beep", "0", out, sizeof out);
    EXPECT_STREQ(out, "0");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\PlmFoundationTest\\Settings");
    RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\PlmFoundationTest");
}

TEST(OemSetting, ReadsTheFileNamedLikeTheProgram) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string oem = path;
    // ReadOemSetting swaps the extension of the running program's path, so the file has to lie
    // beside this test under its name: x.exe reads x.oem.
    oem = oem.substr(0, oem.find_last_of('.')) + ".oem";
    ASSERT_TRUE(WriteFile(oem, "[OEM]\r\nServiceName=Probe Service\r\n"));
    char out[100];
    ReadOemSetting("ServiceName", "", out, sizeof out);
    EXPECT_STREQ(out, "Probe Service");
    ReadOemSetting("ServiceDisplayName", "", out, sizeof out);
    EXPECT_STREQ(out, "");
    DeleteFileA(oem.c_str());
}

TEST(MimeType, FromTheExtensionsContentType) {
    HKEY key;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, ".plmtest", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    RegSetValueExA(key, "Content Type", 0, REG_SZ, reinterpret_cast<const BYTE*>("text/x-plm"), 11);
    RegCloseKey(key);
    char out[100];
    // The directory has a dot as well, which must not be taken for the start of the extension.
    GetMimeTypeForFile("C:\\a.b\\file.plmtest", out, sizeof out);
    EXPECT_STREQ(out, "text/x-plm");
    // This name has no dot, so the fallback comes without a look at the registry. The next one has
    // an extension, but no key exists for it.
    GetMimeTypeForFile("report", out, sizeof out);
    EXPECT_STREQ(out, "application/octet-stream");
    GetMimeTypeForFile("x.plmnotype", out, sizeof out);
    EXPECT_STREQ(out, "application/octet-stream");
    RegDeleteKeyA(HKEY_CLASSES_ROOT, ".plmtest");
}

TEST(SystemQueries, EnvironmentVersionComputerAndErrorText) {
    SetEnvironmentVariableA("PLMTESTNAME", "1");
    char names[32000];
    ListEnvironmentNames(names, sizeof names);
    // Every name is followed by a TAB. One more in front of the list gives the first name a TAB on
    // both sides too, so the search matches whole names only.
    EXPECT_NE((std::string("\t") + names).find("\tPLMTESTNAME\t"), std::string::npos);

    TempDir dir;
    const std::string file = dir.join("v.txt");
    // The version is read inside the probe, because that program has a version resource. This
    // format takes three of the four numbers; the call without a format shows all four.
    ASSERT_EQ(RunProcess(Probe().c_str(), ("version " + file + " %d.%d.%d").c_str(), nullptr, 0, 1), 0);
    EXPECT_EQ(ReadFile(file), "1.0.0");
    ASSERT_EQ(RunProcess(Probe().c_str(), ("version " + file).c_str(), nullptr, 0, 1), 0);
    EXPECT_EQ(ReadFile(file), "1.0.0.0");
    char version[20] = "x";
    GetOwnFileVersion(version, sizeof version, nullptr);  // this program has no version resource
    EXPECT_STREQ(version, "");

    char name[100];
    GetLocalComputerName(name, sizeof name);
    EXPECT_GT(strlen(name), 0u);
    // One byte holds nothing but the NUL, so the query fails, and the name from the call before
    // must be gone.
    GetLocalComputerName(name, 1);
    EXPECT_STREQ(name, "");

    char text[300];
    // The wording depends on the system and its language, so the text is compared only with
    // itself: its length here, its first five characters below.
    const int whole = GetSystemErrorText(2, text, sizeof text);
    EXPECT_GT(whole, 5);
    EXPECT_EQ(whole, static_cast<int>(strlen(text)));
    // A buffer too small for the text gets its start, not nothing.
    const std::string start(text, 5);
    char cut[6];
    EXPECT_EQ(GetSystemErrorText(2, cut, sizeof cut), 5);
    EXPECT_EQ(std::string(cut), start);
    EXPECT_EQ(GetSystemErrorText(0x2BADBEEF, text, sizeof text), 0);
    EXPECT_STREQ(text, "");
}

// ---- restart, only up to the privilege step ----

struct RestartLog {
    int restarts = 0;
    BOOL answer = TRUE;
};
// The seam takes plain function pointers, which carry no state, so count and answer have to be
// global. Each case starts from a fresh log.
RestartLog g_restart;

// Takes the place of the real restart: it counts the call and returns the answer chosen by the
// case.
BOOL RecordRestart() {
    ++g_restart.restarts;
    return g_restart.answer;
}

BOOL WINAPI GrantedWithoutPrivilege(HANDLE, BOOL, PTOKEN_PRIVILEGES, DWORD, PTOKEN_PRIVILEGES, PDWORD) {
    // AdjustTokenPrivileges returns TRUE even when it could not grant the privilege and tells so
    // only through the last error. A caller that looks at the result alone would go on to the
    // restart.
    SetLastError(ERROR_NOT_ALL_ASSIGNED);
    return TRUE;
}

TEST(RebootSystem, PrivilegeStepDecides) {
    // 1300 is ERROR_NOT_ALL_ASSIGNED: without the privilege its error code is the result and the
    // restart is not reached, so the count stays 0. Otherwise the result follows the answer of the
    // restart function.
    struct Case {
        bool withoutPrivilege;
        BOOL restartAnswer;
        int32_t result;
        int restarts;
    } cases[] = {{false, TRUE, 1, 1}, {false, FALSE, 0, 1}, {true, TRUE, 1300, 0}};
    for (const Case& c : cases) {
        g_restart = RestartLog();
        g_restart.answer = c.restartAnswer;
        // In the first two cases the privilege step is the real one, so the test needs an account
        // that holds the shutdown privilege.
        RESTART_SEAM seam = {c.withoutPrivilege ? &GrantedWithoutPrivilege : &AdjustTokenPrivileges,
                             &RecordRestart};
        SetRestartSeam(&seam);
        EXPECT_EQ(RebootSystem(), c.result);
        EXPECT_EQ(g_restart.restarts, c.restarts);
    }
    SetRestartSeam(nullptr);
}

// ---- message boxes without showing one ----

struct BoxLog {
    UINT type = 0;
    std::string caption;
    int answer = IDOK;
};
BoxLog g_box;

// Notes type and caption and answers at once, so no box waits for a click.
int WINAPI FakeBox(HWND, LPCSTR, LPCSTR caption, UINT type) {
    g_box.type = type;
    g_box.caption = caption;
    return g_box.answer;
}

TEST(ShowPopup, BoxTypeAndAnswerMapping) {
    SetMessageBoxFunction(&FakeBox);
    // Buttons and results share one set of bits: OK 1, Cancel or Abort 2, Yes 4, No 8, Ignore 16
    // and Retry 32. So 50 = 2 + 16 + 32 asks for Abort, Retry and Ignore, and IDRETRY comes back
    // as 32. The bit 32 alone fits no box and falls back to OK, and icon 9 shows no icon.
    struct Case {
        int icon;
        int buttons;
        int answer;
        UINT type;
        int result;
    } cases[] = {
        {0, 3, IDCANCEL, MB_OKCANCEL, 2},
        {4, 15, IDYES, MB_YESNOCANCEL | MB_ICONQUESTION, 4},
        {1, 12, IDNO, MB_YESNO | MB_ICONSTOP, 8},
        {2, 50, IDRETRY, MB_ABORTRETRYIGNORE | MB_ICONEXCLAMATION, 32},
        {3, 50, IDIGNORE, MB_ABORTRETRYIGNORE | MB_ICONINFORMATION, 16},
        {0, 50, IDABORT, MB_ABORTRETRYIGNORE, 2},
        {9, 32, IDOK, MB_OK, 1},
        {0, 1, 0, MB_OK, 0},   // the box could not be shown
        {0, 1, -1, MB_OK, 0},
    };
    for (const Case& c : cases) {
        g_box.answer = c.answer;
        EXPECT_EQ(ShowPopup(c.icon, c.buttons, "Caption", "text"), c.result) << c.buttons;
        EXPECT_EQ(g_box.type, c.type) << c.buttons;
    }
    SetCatalogLanguage(40);
    // A blank caption is replaced by the default one, and a null text does not keep the box from
    // being called.
    ShowPopup(0, 1, " ", nullptr);
    EXPECT_EQ(g_box.caption, "Korvel Automation");
    SetMessageBoxFunction(nullptr);
}

// ---- event log ----

BOOL WINAPI RefuseEvent(HANDLE, WORD, WORD, DWORD, PSID, WORD, DWORD, LPCSTR*, LPVOID) {
    // Fails the way the Windows function does, with FALSE and the reason in the last error.
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

TEST(WriteEventLog, RefusedEntryIsAFailure) {
    SetReportEventFunction(&RefuseEvent);
    EXPECT_EQ(WriteEventLog("text", 1), -1);
    SetReportEventFunction(nullptr);
    EXPECT_EQ(WriteEventLog("text", 3), 0);
}

// The event source is closed after the entry has been written, so once this name is in the trace
// the lines of the entry are there too.
bool HasTraceEnd(const std::string& path) { return ReadFile(path).find("DeregisterEventSource") != std::string::npos; }

// The entry's text shows on the debug channel, which Wine writes to the Unix
// standard error of the process: a Unix shell runs the probe to catch it.
std::string EventLogTrace(const std::string& severity, const std::string& text) {
    TempDir dir;
    const std::string log = dir.join("trace.txt");
    // The shell understands only Unix paths, so both names are translated first; an empty result
    // means that this is not possible here.
    const std::string probe = wineunix::UnixName(Probe()), unixLog = wineunix::UnixName(log);
    if (probe.empty() || unixLog.empty()) return "(no Unix side)";
    // WINEDEBUG switches the channel on, and 2> sends it to the log file. The single quotes keep
    // each path in one piece inside the double-quoted command of sh -c.
    const std::string command = "WINEDEBUG=+eventlog /usr/bin/wine '" + probe + "' eventlog " + severity + " " +
                                text + " 2>'" + unixLog + "' </dev/null >/dev/null";
    if (!wineunix::StartUnixProgram("Z:\\bin\\sh", "sh -c \"" + command + "\"")) return "(not started)";
    // Another process fills the log, so it is read only after the closing call has shown up in it.
    wineunix::WaitUntil(HasTraceEnd, log, true);
    return ReadFile(log);
}

TEST(WriteEventLog, TextAppearsOnTheDebugChannel) {
    // Severity 1 has to appear as an err line and 2 as a warn line. A failed check prints the
    // whole trace, which also shows whether the probe was started at all.
    const std::string error = EventLogTrace("1", "PlmErrorEntry");
    EXPECT_NE(error.find("err:eventlog"), std::string::npos) << error;
    EXPECT_NE(error.find("PlmErrorEntry"), std::string::npos) << error;
    const std::string warning = EventLogTrace("2", "PlmWarningEntry");
    EXPECT_NE(warning.find("warn:eventlog"), std::string::npos) << warning;
    EXPECT_NE(warning.find("PlmWarningEntry"), std::string::npos) << warning;
}

}  // namespace

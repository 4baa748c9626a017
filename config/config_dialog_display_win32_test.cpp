// The settings dialog and the log viewer, driven from a second thread the
// way a user would: the dialog runs modally on the test's main thread.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "config/config_state.h"
#include "config/dialog_functions.h"
#include "config/log_line_parser.h"
#include "config/resource_ids.h"
#include "config/service_control.h"
#include "foundation/catalogue.h"
#include "foundation/protected_text.h"
#include "foundation/strings.h"
#include "korvel32/korvel32.h"
#include "tests/support/probe_service_win32.h"
#include "tests/support/test_support.h"

namespace {

// The tests read and write their settings under this key of HKEY_LOCAL_MACHINE. SetUp puts it into
// g_process.registryRoot and deletes the whole tree below it, so it must not name a key that holds
// real settings. TearDown spells out the parent key by itself, so a change here needs one there
// too.
const char kTestRoot[] = "Software\\PlmTest\\ConfigDialog";
// ServiceControlTest installs its probe under this name, and SetUp makes it the service the dialog
// controls. The expected message texts further down spell the name out, so they change with it.
const char kProbeService[] = "PlmConfigProbe";

// Carries the question into the enumeration and the answer back out through the callback's one
// LPARAM. A null found after the enumeration means no window matched.
struct FIND {
    const char* caption;  // part of the caption
    HWND found;
};

// Windows gives dialogs and message boxes alike the class #32770, so the class alone does not tell
// them apart and the caption decides. A window not yet visible is passed over, which keeps a
// script from acting on a dialog still being set up. Answering FALSE ends the enumeration at the
// first match.
BOOL CALLBACK FindBox(HWND window, LPARAM parameter) {
    FIND* find = reinterpret_cast<FIND*>(parameter);
    char className[40];
    char caption[300];
    GetClassNameA(window, className, sizeof className);
    GetWindowTextA(window, caption, sizeof caption);
    if (strcmp(className, "#32770") == 0 && IsWindowVisible(window) && strstr(caption, find->caption) != nullptr) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

// A dialog or box of the thread whose caption holds the text; null after
// the timeout.
HWND WaitForBox(DWORD thread, const char* caption, DWORD timeoutMs = 5000) {
    // The first look comes before any sleep, so a timeout of 0 still looks once; 5000 gives 251
    // looks, 20 ms apart. Just the sleeps are counted: reading the caption of a window in this
    // process sends it a message, so a busy dialog thread can stretch the wait beyond the timeout.
    for (DWORD waited = 0; waited <= timeoutMs; waited += 20) {
        FIND find = {caption, nullptr};
        EnumThreadWindows(thread, FindBox, reinterpret_cast<LPARAM>(&find));
        if (find.found != nullptr) return find.found;
        Sleep(20);
    }
    return nullptr;
}

// Like FIND, but it names the one window that is not wanted instead of the caption that is.
struct BESIDE {
    HWND exclude;
    HWND found;
};

// Takes the first visible dialog or box that is not the excluded one. With two such boxes open it
// does not say which, so scripts close one and wait for it to go before looking for the next.
BOOL CALLBACK FindOtherBox(HWND window, LPARAM parameter) {
    BESIDE* find = reinterpret_cast<BESIDE*>(parameter);
    char className[40];
    GetClassNameA(window, className, sizeof className);
    if (window != find->exclude && strcmp(className, "#32770") == 0 && IsWindowVisible(window)) {
        find->found = window;
        return FALSE;
    }
    return TRUE;
}

// A box of the thread other than the dialog; message boxes carry the
// dialog's caption, so they are told apart by their handle.
HWND WaitForBoxBeside(DWORD thread, HWND dialog, DWORD timeoutMs = 5000) {
    for (DWORD waited = 0; waited <= timeoutMs; waited += 20) {
        BESIDE find = {dialog, nullptr};
        EnumThreadWindows(thread, FindOtherBox, reinterpret_cast<LPARAM>(&find));
        if (find.found != nullptr) return find.found;
        Sleep(20);
    }
    return nullptr;
}

// Gives up silently after 250 sleeps of 20 ms, about 5 seconds. Callers use it after closing a
// box, since a box still on its way out would be found again by the next WaitForBoxBeside and
// taken for a new one.
void WaitGone(HWND window) {
    for (int i = 0; i < 250 && IsWindow(window); ++i) Sleep(20);
}

// The size of 20 is fixed here, so out must have room for at least 20 characters.
void FormatEntryCountForTest(const char* format, int count, char* out) {
    FormatEntryCount(format, count, out, 20);
}

// 0xFFFF is the control id under which a Windows message box keeps its text. A box without such a
// control gives "", because the buffer starts out empty.
std::string BoxText(HWND box) {
    char text[1000] = "";
    GetDlgItemTextA(box, 0xFFFF, text, sizeof text);
    return text;
}

// Text beyond 599 characters is cut without a sign of it, so a field whose full length is tested
// has to stay below that.
std::string ControlText(HWND dialog, int id) {
    char text[600] = "";
    GetDlgItemTextA(dialog, id, text, sizeof text);
    return text;
}

// A control that does not exist also reads as 0, since a message to a null window answers 0. Tests
// therefore start their variables at -1, which tells "never read" from "not checked".
int Checked(HWND dialog, int id) {
    return SendMessageA(GetDlgItem(dialog, id), BM_GETCHECK, 0, 0) == BST_CHECKED ? 1 : 0;
}

// Returns once the dialog has dealt with the click, so its effect can be read on the next line.
// For a button that opens a box the call would block until the box is closed; PostCommand is meant
// for those.
void Click(HWND dialog, int id) { SendMessageA(GetDlgItem(dialog, id), BM_CLICK, 0, 0); }

// A command whose handling opens a box must not block the driver.
void PostCommand(HWND window, int id) { PostMessageA(window, WM_COMMAND, static_cast<WPARAM>(id), 0); }

// For a look at the dialog while it is shown: PLM_SCREENSHOT_PAUSE holds it
// that many seconds, long enough to take a picture of the display.
void Screenshot(const char* name) {
    const char* pause = getenv("PLM_SCREENSHOT_PAUSE");
    if (pause == nullptr) return;
    printf("showing %s\n", name);
    // Flushed before the sleep, so that the name appears while the window is being held, even when
    // the output goes to a pipe.
    fflush(stdout);
    Sleep(static_cast<DWORD>(ToLong(pause)) * 1000);
}

// present tells a missing value from one stored as empty text, as data is "" for both.
struct REG_VALUE {
    DWORD type = 0;
    std::string data;
    bool present = false;
};

// A missing key, a missing value and a value longer than 2000 bytes all come back with present
// false.
REG_VALUE ReadValue(const char* key, const char* name) {
    REG_VALUE value;
    std::string path = std::string(kTestRoot) + "\\" + key;
    HKEY handle;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return value;
    char data[2000];
    DWORD size = sizeof data;
    if (RegQueryValueExA(handle, name, nullptr, &value.type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS) {
        // The stored size of a registry text normally counts its closing NUL, so one is taken off:
        // "8" is stored as 2 bytes and read as "8", and an empty text stored as a single NUL reads
        // as "". The test for size 0 keeps the index from running below the buffer.
        value.present = true;
        value.data.assign(data, size > 0 && data[size - 1] == '\0' ? size - 1 : size);
    }
    RegCloseKey(handle);
    return value;
}

void WriteValue(const char* key, const char* name, const char* text) {
    // A failed ASSERT leaves just this helper. The test is marked as failed but carries on without
    // the value.
    ASSERT_EQ(0, Korvel_WriteStringToHKLM(kTestRoot, key, name, text));
}

// The test's main thread runs the modal dialog while a second thread plays the user. Scripts store
// what they see in variables of the test, and the checks follow on the main thread after RunDialog
// has returned. g_config, g_process and the registry tree outlive a single test, so SetUp puts
// them back to a known state each time.
class ConfigDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A run that was broken off leaves its values behind, and the test of the defaults needs
        // an empty tree.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTestRoot);
        ZeroMemory(&g_config, sizeof g_config);
        CopyBounded(g_process.registryRoot, kTestRoot, sizeof g_process.registryRoot);
        CopyBounded(g_process.serviceName, kProbeService, sizeof g_process.serviceName);
        // The captions and messages the tests look for, such as "Konfiguration" and "mindestens
        // 1", are those of language 49. With another language WaitForBox would not find the
        // dialog.
        g_process.language = 49;
        SetCatalogLanguage(49);
        InitConfigState(&g_config, GetModuleHandleA(nullptr));
        // SetUp runs on the thread that later shows the dialog. The driver thread needs this id
        // because it searches that thread's windows and not its own.
        thread_ = GetCurrentThreadId();
    }
    void TearDown() override {
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kTestRoot);
        // RegDeleteKeyA removes a key that has no subkeys, so the parent goes after its tree, and
        // it stays when something else is stored below it.
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\PlmTest");
        // The test of the language change leaves 44 behind.
        g_process.language = 49;
        ApplyLanguage(&g_config);
    }

    // Shows the settings dialog until the script has run; answers its end code.
    INT_PTR RunDialog(const std::function<void(HWND)>& script, bool load = true) {
        // Without the load the dialog shows what the previous one left in g_config. That is how a
        // test sees edits that were kept in memory but not saved.
        if (load) LoadSettings(&g_config);
        // The driver has to start first, because ShowDialogBox does not return until the dialog
        // has ended. It then waits up to 5 seconds for the window to appear.
        std::thread driver([this, &script] {
            HWND dialog = WaitForBox(thread_, "Konfiguration");
            if (dialog == nullptr) return;
            script(dialog);
            // A script that stopped early must not leave the test hanging.
            Sleep(100);
            // A script usually ends by posting its own IDOK or IDCANCEL, and the sleep gives the
            // dialog time to act on that. Just a dialog still open afterwards is cancelled here.
            if (IsWindow(dialog)) PostCommand(dialog, IDCANCEL);
        });
        const INT_PTR result =
            ShowDialogBox(Config_Dialog_Callback, IDD_CONFIG, nullptr, reinterpret_cast<LPARAM>(&g_config));
        // The script writes to variables of the calling test by reference. Joining before the
        // return makes sure it is done with them and that their values can be checked.
        driver.join();
        return result;
    }

    DWORD thread_ = 0;
};

TEST_F(ConfigDialogTest, EmptyRegistryShowsTheDefaultsAndOkStoresThemAsDecimalText) {
    int checks[9] = {};
    const int ids[9] = {1031, 1032, 1033, 1035, 1036, 1037, 1039, 1040, 1041};
    LPARAM level = 0;
    std::string size, logFile, user, password, directory;
    int beep = -1, clear = -1;
    const INT_PTR result = RunDialog([&](HWND dialog) {
        for (int i = 0; i < 9; ++i) checks[i] = Checked(dialog, ids[i]);
        level = Korvel_GetItemData(GetDlgItem(dialog, IDC_LEVEL_COMBO), -1);
        size = ControlText(dialog, IDC_MAXLOGSIZE);
        logFile = ControlText(dialog, IDC_LOGFILE);
        user = ControlText(dialog, IDC_MAIL_USER);
        password = ControlText(dialog, IDC_MAIL_PASSWORD);
        directory = ControlText(dialog, IDC_JOBDIR);
        beep = Checked(dialog, IDC_BEEP);
        clear = Checked(dialog, IDC_CLEARLOG);
        Screenshot("config_dialog");
        PostCommand(dialog, IDOK);
    });
    EXPECT_EQ(IDOK, result);
    // Each of the three message kinds has the default 8, which checks one box per kind: the middle
    // three of the nine ids.
    const int expected[9] = {0, 0, 0, 1, 1, 1, 0, 0, 0};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(expected[i], checks[i]) << ids[i];
    EXPECT_EQ(1, level);
    EXPECT_EQ("1000", size);
    // Joined into one text, so a single field that is not empty fails the check.
    EXPECT_EQ("", logFile + user + password + directory);
    EXPECT_EQ(0, beep);
    EXPECT_EQ(0, clear);

    struct STORED {
        const char* key;
        const char* name;
        const char* text;
    };
    // Numbers are expected as REG_SZ like the texts, so both the type and the decimal form are
    // compared.
    const STORED stored[] = {
        {"Settings", "MessageFlagsError", "8"}, {"Settings", "MessageFlagsWarning", "8"},
        {"Settings", "MessageFlagsInfo", "8"},  {"Settings", "ExecuteInfoLevel", "1"},
        {"Settings", "Beep", "0"},              {"Settings", "LogFile", ""},
        {"Settings", "MaxLogFileSize", "1000"}, {"Settings", "ClearLogOnStart", "0"},
        {"Mailserver", "UserId", ""},           {"Mailserver", "Password", ""},
        {"Start", "TaskPoolDirectory", ""},
    };
    for (const STORED& s : stored) {
        const REG_VALUE value = ReadValue(s.key, s.name);
        // Checked apart from the text, since a value that was not written reads as "" too and
        // would pass for the entries that expect an empty text.
        EXPECT_TRUE(value.present) << s.name;
        EXPECT_EQ(static_cast<DWORD>(REG_SZ), value.type) << s.name;
        EXPECT_EQ(s.text, value.data) << s.name;
    }
}

// The stored 9 is 8 + 1: the 8 shows as the checked log file box, and the 1 shows in none of the
// three boxes read here. The first apply must give back 9, not 8. Checking the event log box adds
// 4, so the second apply stores 8 + 4 + 1 = 13.
TEST_F(ConfigDialogTest, MessageBoxBitIsKeptThroughTheGrid) {
    WriteValue("Settings", "MessageFlagsError", "9");
    int eventLog = -1, logFile = -1, console = -1;
    std::string afterFirstApply, afterCheck;
    RunDialog([&](HWND dialog) {
        eventLog = Checked(dialog, IDC_EVENTLOG_ERROR);
        logFile = Checked(dialog, IDC_LOGFILE_ERROR);
        console = Checked(dialog, IDC_CONSOLE_ERROR);
        // Sent and not posted, so the apply is finished when the registry is read on the next
        // line.
        SendMessageA(dialog, WM_COMMAND, IDC_APPLY, 0);
        afterFirstApply = ReadValue("Settings", "MessageFlagsError").data;
        Click(dialog, IDC_EVENTLOG_ERROR);
        SendMessageA(dialog, WM_COMMAND, IDC_APPLY, 0);
        afterCheck = ReadValue("Settings", "MessageFlagsError").data;
        PostCommand(dialog, IDCANCEL);
    });
    EXPECT_EQ(0, eventLog);
    EXPECT_EQ(1, logFile);
    EXPECT_EQ(0, console);
    EXPECT_EQ("9", afterFirstApply);
    EXPECT_EQ("13", afterCheck);
}

// The stored 4 stands for the event log box alone. The button for the defaults must change the
// boxes to the log file, while the cancel leaves the 4 in the registry and creates no other value
// such as ExecuteInfoLevel.
TEST_F(ConfigDialogTest, StandardThenCancelWritesNothing) {
    WriteValue("Settings", "MessageFlagsInfo", "4");
    int eventLog = -1, logFile = -1;
    const INT_PTR result = RunDialog([&](HWND dialog) {
        SendMessageA(dialog, WM_COMMAND, IDC_DEFAULT_FLAGS, 0);
        eventLog = Checked(dialog, IDC_EVENTLOG_INFO);
        logFile = Checked(dialog, IDC_LOGFILE_INFO);
        PostCommand(dialog, IDCANCEL);
    });
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(0, eventLog);
    EXPECT_EQ(1, logFile);
    EXPECT_EQ("4", ReadValue("Settings", "MessageFlagsInfo").data);
    EXPECT_FALSE(ReadValue("Settings", "ExecuteInfoLevel").present);
}

TEST_F(ConfigDialogTest, PlainPasswordIsShownAndSealedAtTheNextApply) {
    // Written as MailServer and read back as Mailserver: registry key names ignore case, so both
    // reach the same key.
    WriteValue("MailServer", "Password", "geheim");
    std::string shown;
    RunDialog([&](HWND dialog) {
        shown = ControlText(dialog, IDC_MAIL_PASSWORD);
        SendMessageA(dialog, WM_COMMAND, IDC_APPLY, 0);
        PostCommand(dialog, IDCANCEL);
    });
    EXPECT_EQ("geheim", shown);
    const REG_VALUE stored = ReadValue("Mailserver", "Password");
    EXPECT_EQ(1, IsProtectedText(stored.data.c_str()));
    EXPECT_EQ(std::string::npos, stored.data.find("geheim"));
    char opened[100];
    // An ASSERT, because opened has no defined content when the call fails and must not be
    // compared then.
    ASSERT_EQ(0, UnprotectText(stored.data.c_str(), opened, sizeof opened));
    EXPECT_STREQ("geheim", opened);

    // Loaded again, the sealed value shows as the password.
    RunDialog([&](HWND dialog) {
        shown = ControlText(dialog, IDC_MAIL_PASSWORD);
        PostCommand(dialog, IDCANCEL);
    });
    EXPECT_EQ("geheim", shown);
}

TEST_F(ConfigDialogTest, LongestPasswordIsSealedAndReadBack) {
    // One character less than the field, which leaves room for the closing NUL. The sealed form of
    // this password has to survive the way into the registry and back without being cut. Should
    // the field grow to more than 600 bytes, ControlText would cut the text and the last check
    // would fail.
    const std::string longest(sizeof g_config.mailPassword - 1, 'p');
    RunDialog([&](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_MAIL_PASSWORD, longest.c_str());
        SendMessageA(dialog, WM_COMMAND, IDC_APPLY, 0);
        PostCommand(dialog, IDCANCEL);
    });
    const REG_VALUE stored = ReadValue("Mailserver", "Password");
    ASSERT_EQ(1, IsProtectedText(stored.data.c_str())) << stored.data.size();
    std::string shown;
    RunDialog([&](HWND dialog) {
        shown = ControlText(dialog, IDC_MAIL_PASSWORD);
        PostCommand(dialog, IDCANCEL);
    });
    EXPECT_EQ(longest, shown);
}

TEST_F(ConfigDialogTest, LanguageChangeReopensWithTheEditsKeptButNotSaved) {
    bool chose = false;
    const INT_PTR first = RunDialog([&](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_MAXLOGSIZE, "77");
        // Posted, because handling it opens the language choice, and a sent message would hold the
        // driver until that box is closed.
        PostCommand(dialog, IDC_LANGUAGE);
        HWND choice = WaitForBox(thread_, "Sprache");
        if (choice == nullptr) return;
        HWND list = GetDlgItem(choice, 1001);
        const LRESULT count = SendMessageA(list, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            // The entry is found by the language number kept as its item data, so the order of the
            // list and the wording of its entries do not matter.
            if (SendMessageA(list, LB_GETITEMDATA, i, 0) == 44) SendMessageA(list, LB_SETCURSEL, i, 0);
        }
        chose = true;
        PostCommand(choice, IDOK);
    });
    EXPECT_TRUE(chose);
    // Confirming the choice also ends the settings dialog, with a code that asks the caller to
    // show it again.
    EXPECT_EQ(CONFIG_END_RELOAD, first);
    std::string size;
    // Opened with load false, so the 77 can come from nowhere but g_config. The registry has no
    // MaxLogFileSize at this point, as the last check confirms.
    RunDialog(
        [&](HWND dialog) {
            size = ControlText(dialog, IDC_MAXLOGSIZE);
            PostCommand(dialog, IDCANCEL);
        },
        false);
    EXPECT_EQ("77", size);
    EXPECT_EQ(44, g_process.language);
    // The language, unlike the other edits, is stored at once, as decimal text.
    const REG_VALUE language = ReadValue("Settings", "ServerLanguage");
    EXPECT_EQ(static_cast<DWORD>(REG_SZ), language.type);
    EXPECT_EQ("44", language.data);
    EXPECT_FALSE(ReadValue("Settings", "MaxLogFileSize").present);
}

// Below 1 KB the service would halve its log before every line.
TEST_F(ConfigDialogTest, ASizeBelowOneIsRefusedAndTheDialogStays) {
    struct CASE {
        const char* size;
        int command;
    };
    // Empty text, zero, text without a number and a negative number, spread over OK and Apply so
    // that both ways of saving are seen to refuse.
    const CASE refused[] = {{"", IDOK}, {"0", IDOK}, {"abc", IDC_APPLY}, {"-5", IDC_APPLY}};
    for (const CASE& c : refused) {
        std::string message;
        bool open = false;
        RunDialog([&](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_MAXLOGSIZE, c.size);
            PostCommand(dialog, c.command);
            HWND box = WaitForBoxBeside(thread_, dialog);
            if (box == nullptr) return;
            message = BoxText(box);
            PostCommand(box, IDOK);
            WaitGone(box);
            // Read after the box has gone: OK would normally close the dialog, so a dialog still
            // visible shows that the refusal stopped it.
            open = IsWindowVisible(dialog) != FALSE;
            PostCommand(dialog, IDCANCEL);
        });
        EXPECT_NE(std::string::npos, message.find("mindestens 1")) << "'" << c.size << "': " << message;
        EXPECT_TRUE(open) << c.size;
        EXPECT_FALSE(ReadValue("Settings", "MaxLogFileSize").present) << c.size;
        EXPECT_FALSE(ReadValue("Settings", "LogFile").present) << c.size;  // nothing saved
    }

    // The smallest size allowed must pass. "none" would mean the script did not get this far,
    // while "" means it looked and found no box.
    std::string box = "none";
    RunDialog([&](HWND dialog) {
        SetDlgItemTextA(dialog, IDC_MAXLOGSIZE, "1");
        SendMessageA(dialog, WM_COMMAND, IDC_APPLY, 0);
        HWND shown = WaitForBoxBeside(thread_, dialog, 300);
        box = shown != nullptr ? BoxText(shown) : "";
        PostCommand(dialog, IDCANCEL);
    });
    EXPECT_EQ("", box);
    EXPECT_EQ("1", ReadValue("Settings", "MaxLogFileSize").data);
}

TEST_F(ConfigDialogTest, DeleteButtonAsksThenReports) {
    testsupport::TempDir dir;
    const std::string existing = dir.join("server.log");
    struct CASE {
        std::string path;
        bool create;
        int answer;
        const char* report;  // part of the second box's text; null: no second box
        bool remains;
    };
    // The cases run in order on the same path: the second creates the file and answers No, so it
    // remains; the third writes it again and answers Yes, so it is gone. The first names a file
    // that does not exist, where Yes leads to the report of a failure.
    const CASE cases[] = {
        {dir.join("missing.log"), false, IDYES, "konnte nicht", false},
        {existing, true, IDNO, nullptr, true},
        {existing, true, IDYES, "wurde", false},
    };
    for (const CASE& c : cases) {
        if (c.create) testsupport::WriteFile(c.path, "x\r\n");
        std::string question, report;
        RunDialog([&](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_LOGFILE, c.path.c_str());
            PostCommand(dialog, IDC_LOG_DELETE);
            HWND box = WaitForBoxBeside(thread_, dialog);
            if (box == nullptr) return;
            question = BoxText(box);
            PostCommand(box, c.answer);
            // Without this wait the question itself could be picked up as the report.
            WaitGone(box);
            // When no report is expected the full wait would be spent on every run, so 300 ms must
            // do to notice an unwanted one.
            HWND second = WaitForBoxBeside(thread_, dialog, c.report != nullptr ? 5000 : 300);
            if (second != nullptr) {
                report = BoxText(second);
                PostCommand(second, IDOK);
                WaitGone(second);
            }
            PostCommand(dialog, IDCANCEL);
        });
        EXPECT_NE(std::string::npos, question.find("wirklich")) << c.path;
        if (c.report == nullptr) {
            EXPECT_EQ("", report) << c.path;
        } else {
            EXPECT_NE(std::string::npos, report.find(c.report)) << report;
            EXPECT_NE(std::string::npos, report.find(c.path)) << report;
        }
        // The file itself is checked as well, so a report of success without a deletion would not
        // pass.
        EXPECT_EQ(c.remains, GetFileAttributesA(c.path.c_str()) != INVALID_FILE_ATTRIBUTES) << c.path;
    }
}

struct ROW {
    std::string date, time, type, text;
};

// The list copies the text into the buffer whose address the message carries, which works because
// the viewer runs in this same process. Text beyond 299 characters is cut.
std::string ItemText(HWND list, int row, int column) {
    char text[300] = "";
    LVITEMA item = {};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, row, reinterpret_cast<LPARAM>(&item));
    return text;
}

// Costs four messages to the dialog's thread for each row, so it suits the small logs. The test
// with the large log reads the count and two single rows instead.
std::vector<ROW> ReadRows(HWND list) {
    std::vector<ROW> rows;
    const int count = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i)
        rows.push_back({ItemText(list, i, 0), ItemText(list, i, 1), ItemText(list, i, 2), ItemText(list, i, 3)});
    return rows;
}

// Expected words are taken from the catalogue in the current language, so the viewer tests do not
// break when a translation is reworded.
std::string LogDisplayText(const char* key) {
    char text[30];
    GetCatalogMessage(text, sizeof text, "LOGDISPLAY", key, nullptr, nullptr, nullptr, nullptr);
    return text;
}

std::string CountLabel(int count) {
    char label[20];
    FormatEntryCountForTest(LogDisplayText("EntriesFormat").c_str(), count, label);
    return label;
}

// For a look by hand at how long a step took.
void PrintTime(const char* step, DWORD since) {
    if (getenv("PLM_VIEWER_TIMES") == nullptr) return;
    // The difference of two unsigned tick counts stays right even when the counter wraps around to
    // 0 between them.
    printf("%s: %lu ms\n", step, GetTickCount() - since);
    fflush(stdout);
}

class LogViewerTest : public ConfigDialogTest {
protected:
    // Opens the viewer from the settings dialog on the log, runs the script
    // on it and closes both.
    void RunViewer(const std::string& log, const std::function<void(HWND viewer, HWND list)>& script) {
        bool shown = false;
        RunDialog([&](HWND dialog) {
            SetDlgItemTextA(dialog, IDC_LOGFILE, log.c_str());
            PostCommand(dialog, IDC_LOG_VIEW);
            // Far longer than the usual 5 seconds, because the viewer may first have to get
            // through a log of several megabytes.
            HWND viewer = WaitForBox(thread_, "Server-Log", 60000);
            if (viewer == nullptr) return;
            shown = true;
            script(viewer, GetDlgItem(viewer, IDC_VIEW_LIST));
            PostCommand(viewer, IDCANCEL);
            // The viewer was opened by a command of the dialog, so the dialog is cancelled after
            // the viewer has gone.
            WaitGone(viewer);
            PostCommand(dialog, IDCANCEL);
        });
        // Fails the test when no viewer appeared, as the script did not run then and its results
        // mean nothing.
        EXPECT_TRUE(shown);
    }
};

TEST_F(LogViewerTest, ListsNewestFirstFilteredByLevel) {
    const std::string log = testsupport::SourcePath("config/testdata/viewer.log");
    std::vector<ROW> all, withoutInfos;
    std::string countAll, countWithoutInfos;
    RunViewer(log, [&](HWND viewer, HWND list) {
        all = ReadRows(list);
        countAll = ControlText(viewer, IDC_VIEW_COUNT);
        Screenshot("log_viewer");
        Click(viewer, IDC_VIEW_INFOS);
        withoutInfos = ReadRows(list);
        countWithoutInfos = ControlText(viewer, IDC_VIEW_COUNT);
    });
    const std::string info = LogDisplayText("Info");
    ASSERT_EQ(4u, all.size());
    const char* texts[] = {"odd level", "third", "second", "first"};
    // The line with the odd level is expected under the Info type. The filter treats it alike:
    // switching the infos off leaves "third" and "first".
    const std::string types[] = {info, LogDisplayText("Warning"), info, LogDisplayText("Error")};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(texts[i], all[i].text);
        EXPECT_EQ(types[i], all[i].type);
    }
    char date[30];
    CopyBounded(date, LogDisplayText("DateFormat").c_str(), sizeof date);
    DATE_TIME day = {6, 5, 2024, 0, 0, 0, 0};
    // The buffer holds the catalogue's date format going in and the finished date coming out.
    FormatDateByTokens(date, sizeof date, &day);
    EXPECT_EQ(date, all[0].date);
    // Just hours, minutes and seconds are compared; whatever the viewer shows after the first
    // eight characters is left open.
    EXPECT_EQ("07:00:03", all[0].time.substr(0, 8));
    EXPECT_EQ(CountLabel(4), countAll);

    ASSERT_EQ(2u, withoutInfos.size());
    EXPECT_EQ("third", withoutInfos[0].text);
    EXPECT_EQ("first", withoutInfos[1].text);
    EXPECT_EQ(CountLabel(2), countWithoutInfos);
    // The choice of the filter outlives the viewer. Errors were not clicked and are stored as 1
    // all the same.
    EXPECT_EQ("0", ReadValue("ViewLog", "DisplayInfos").data);
    EXPECT_EQ("1", ReadValue("ViewLog", "DisplayErrors").data);
}

// A power cut can leave NUL bytes in the log; the lines after one are
// listed all the same.
TEST_F(LogViewerTest, ANulByteHidesNoLaterLine) {
    testsupport::TempDir dir;
    const std::string log = dir.join("server.log");
    // The NUL is added as a string of length 1, because a NUL inside a literal would end the text
    // at that point when it is converted.
    ASSERT_TRUE(testsupport::WriteFile(log, std::string("2026-01-05 10:00:01 (Info) one\r\n") +
                                                "2026-01-05 10:00:02 (Info) two " + std::string(1, '\0') +
                                                " rest\r\n" + "2026-01-05 10:00:03 (Error) three\r\n" +
                                                "2026-01-05 10:00:04 (Info) four\r\n"));
    std::vector<ROW> rows;
    std::string count;
    RunViewer(log, [&](HWND viewer, HWND list) {
        rows = ReadRows(list);
        count = ControlText(viewer, IDC_VIEW_COUNT);
    });
    ASSERT_EQ(4u, rows.size());
    // The text of the damaged line stops at the NUL: "two " keeps its blank, and " rest" is not
    // shown.
    const char* texts[] = {"four", "three", "two ", "one"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(texts[i], rows[i].text);
    EXPECT_EQ(LogDisplayText("Error"), rows[1].type);
    EXPECT_EQ(CountLabel(4), count);
}

// A log at the service's usual limit of 5 MB, and a filter click on it.
// PLM_VIEWER_TIMES prints how long each took, for a look by hand.
TEST_F(LogViewerTest, ALargeLogIsListedWhole) {
    testsupport::TempDir dir;
    const std::string log = dir.join("server.log");
    std::string content;
    int lines = 0;
    int errors = 0;
    const char* levels[] = {"(Info)", "(Info)", "(Warning)", "(Error)"};
    // The levels repeat every four lines, Info, Info, Warning, Error, so a quarter of the lines
    // are errors. The loop ends with the first line that reaches 5 MB, so the number of lines is
    // counted and not fixed.
    while (content.size() < 5 * 1024 * 1024) {
        const int level = lines % 4;
        if (level == 3) ++errors;
        content += "2026-01-05 10:00:00 " + std::string(levels[level]) + " Task pool pool" +
                   std::to_string(lines % 7) + ": object Copy" + std::to_string(lines) +
                   " copied 12 files of 3400 KB to \\\\server\\share\\target\r\n";
        ++lines;
    }
    ASSERT_TRUE(testsupport::WriteFile(log, content));
    if (getenv("PLM_VIEWER_TIMES") != nullptr) printf("%d lines\n", lines);
    int listed = -1, errorsListed = -1;
    std::string newest, oldest, errorCount;
    // Taken before the settings dialog opens, so the time printed includes opening that dialog
    // too.
    const DWORD opening = GetTickCount();
    RunViewer(log, [&](HWND viewer, HWND list) {
        PrintTime("opened", opening);
        listed = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        newest = ItemText(list, 0, 3);
        oldest = ItemText(list, listed - 1, 3);
        const DWORD clicking = GetTickCount();
        Click(viewer, IDC_VIEW_INFOS);
        PrintTime("first filter click", clicking);
        Click(viewer, IDC_VIEW_WARNINGS);
        PrintTime("both filter clicks", clicking);
        errorsListed = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
        errorCount = ControlText(viewer, IDC_VIEW_COUNT);
        const DWORD refilling = GetTickCount();
        // Clicking both boxes again lets the infos and warnings back in, which times the refill
        // with every line.
        Click(viewer, IDC_VIEW_INFOS);
        Click(viewer, IDC_VIEW_WARNINGS);
        PrintTime("two clicks back to every line", refilling);
    });
    EXPECT_EQ(lines, listed);
    EXPECT_EQ("Task pool pool" + std::to_string((lines - 1) % 7) + ": object Copy" + std::to_string(lines - 1) +
                  " copied 12 files of 3400 KB to \\\\server\\share\\target",
              newest);
    EXPECT_EQ("Task pool pool0: object Copy0 copied 12 files of 3400 KB to \\\\server\\share\\target", oldest);
    EXPECT_EQ(errors, errorsListed);
    EXPECT_EQ(CountLabel(errors), errorCount);
}

// The configurator's service, played by the probe program installed as a
// test service for each case.
class ServiceControlTest : public ConfigDialogTest {
protected:
    void SetUp() override {
        ConfigDialogTest::SetUp();
        // The probe was installed when the fixture was constructed, before SetUp. A failed ASSERT
        // here skips the test body, but TearDown still runs.
        ASSERT_NE(nullptr, probe_.handle()) << probe_.error();
    }
    void TearDown() override {
        // Takes back NoPause, which would otherwise stay in force for the tests that follow.
        SetServicePause(nullptr);
        if (release_ != nullptr) {
            // Must happen in TearDown: probe_ is destroyed after it, and a probe still holding its
            // stop would be in the way of its removal.
            SetEvent(release_);
            CloseHandle(release_);
        }
        ConfigDialogTest::TearDown();
    }

    testsupport::ProbeService probe_{kProbeService};
    HANDLE release_ = nullptr;  // while it is not set, a stop of the probe hangs
};

// The start values match no real reading, so a view that was not filled in fails the checks.
struct SERVICE_VIEW {
    int startEnabled = -1;
    int stopEnabled = -1;
    std::string text;
    COLORREF lamp = CLR_INVALID;
};

// The lamp is painted when the dialog's thread gets to it: the colour is
// read once it is the expected one, or after a second.
SERVICE_VIEW ReadServiceView(HWND dialog, COLORREF expectedLamp) {
    SERVICE_VIEW view;
    RECT lamp;
    GetControlInnerRect(dialog, IDC_SERVICE_LAMP, &lamp);
    const POINT centre = {(lamp.left + lamp.right) / 2, (lamp.top + lamp.bottom) / 2};
    for (int i = 0; i < 50; ++i) {
        HDC dc = GetDC(dialog);
        // Reads the pixel as it is on the display, so the lamp must not be covered.
        // BoxAfterCommand waits until its box has gone before the lamp is read.
        view.lamp = GetPixel(dc, centre.x, centre.y);
        ReleaseDC(dialog, dc);
        // When the expected colour does not come, the last one read is kept and shows up in the
        // failed check.
        if (view.lamp == expectedLamp) break;
        Sleep(20);
    }
    view.startEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SERVICE_START)) ? 1 : 0;
    view.stopEnabled = IsWindowEnabled(GetDlgItem(dialog, IDC_SERVICE_STOP)) ? 1 : 0;
    view.text = ControlText(dialog, IDC_SERVICE_STATE);
    return view;
}

// Posts the command and answers the text of the box it brings up, "" when
// none comes. A sent message is handled once the command's wait is over, or
// by the loop of the box it shows; only then is the box looked for.
std::string BoxAfterCommand(DWORD thread, HWND dialog, int id, bool boxExpected) {
    PostCommand(dialog, id);
    DWORD_PTR ignored = 0;
    SendMessageTimeoutA(dialog, WM_NULL, 0, 0, SMTO_NORMAL, 30000, &ignored);
    // An expected box gets 5 seconds to appear. Without one the look always runs its full time, so
    // it is kept to 300 ms.
    HWND box = WaitForBoxBeside(thread, dialog, boxExpected ? 5000 : 300);
    if (box == nullptr) return "";
    const std::string text = BoxText(box);
    PostCommand(box, IDOK);
    WaitGone(box);
    return text;
}

// Put in place of the pause between two queries of the service's state, so that waiting for a
// start or stop runs out almost at once.
void NoPause(DWORD) {}

// Red stands for stopped and green for running, and just the button that makes sense in each state
// is enabled. The boxes start as "none", so "" proves that the script looked and no box came.
TEST_F(ServiceControlTest, ButtonsAndLampFollowAStartAndAStop) {
    SERVICE_VIEW stopped, running, stoppedAgain;
    std::string startBox = "none", stopBox = "none";
    RunDialog([&](HWND dialog) {
        stopped = ReadServiceView(dialog, RGB(255, 0, 0));
        // A start that succeeds shows no box; the dialog is free again once
        // the wait is over.
        startBox = BoxAfterCommand(thread_, dialog, IDC_SERVICE_START, false);
        running = ReadServiceView(dialog, RGB(0, 255, 0));
        stopBox = BoxAfterCommand(thread_, dialog, IDC_SERVICE_STOP, false);
        stoppedAgain = ReadServiceView(dialog, RGB(255, 0, 0));
        PostCommand(dialog, IDCANCEL);
    });
    EXPECT_EQ(1, stopped.startEnabled);
    EXPECT_EQ(0, stopped.stopEnabled);
    EXPECT_EQ("Angehalten", stopped.text);
    EXPECT_EQ(RGB(255, 0, 0), stopped.lamp);
    EXPECT_EQ("", startBox);
    EXPECT_EQ(0, running.startEnabled);
    EXPECT_EQ(1, running.stopEnabled);
    EXPECT_EQ("Gestartet", running.text);
    EXPECT_EQ(RGB(0, 255, 0), running.lamp);
    EXPECT_EQ("", stopBox);
    EXPECT_EQ(1, stoppedAgain.startEnabled);
    EXPECT_EQ(0, stoppedAgain.stopEnabled);
    EXPECT_EQ(RGB(255, 0, 0), stoppedAgain.lamp);
}

TEST_F(ServiceControlTest, PendingStateShowsYellowWithBothButtonsOff) {
    // No pause between the queries: the wait runs out while the probe is
    // still starting, and the dialog shows it in between.
    SetServicePause(&NoPause);
    std::string timeout;
    SERVICE_VIEW pending;
    RunDialog([&](HWND dialog) {
        timeout = BoxAfterCommand(thread_, dialog, IDC_SERVICE_START, true);
        pending = ReadServiceView(dialog, RGB(255, 255, 0));
        PostCommand(dialog, IDCANCEL);
    });
    // The first letter of the word is an umlaut and is left out, so the check does not depend on
    // how the box's text is encoded.
    EXPECT_NE(std::string::npos, timeout.find("berschreitung beim Starten des Dienstes 'PlmConfigProbe'"))
        << timeout;
    // Stops here if the probe has already reached running, since the checks for yellow would then
    // fail for a reason that has nothing to do with the dialog.
    ASSERT_NE(static_cast<DWORD>(SERVICE_RUNNING), probe_.State()) << "the probe started faster than the test can see";
    EXPECT_EQ(0, pending.startEnabled);
    EXPECT_EQ(0, pending.stopEnabled);
    EXPECT_EQ(RGB(255, 255, 0), pending.lamp);
}

TEST_F(ServiceControlTest, FailuresOfTheManagerShowTheirMessage) {
    SetServicePause(&NoPause);
    ASSERT_TRUE(StartServiceA(probe_.handle(), 0, nullptr)) << GetLastError();
    // The first case expects a start to fail because the service is already running, so the probe
    // must have got there.
    ASSERT_TRUE(probe_.WaitFor(SERVICE_RUNNING));
    // A manual-reset event, not set at first. It has to exist before the first stop is sent, and
    // it stays set once TearDown releases the probe.
    release_ = CreateEventA(nullptr, TRUE, FALSE, "PlmProbeRelease");
    ASSERT_NE(nullptr, release_);
    struct CASE {
        const char* service;
        int command;
        const char* text;  // part of the box's text (the umlauts left out)
    };
    // The order matters. The first stop is accepted but not carried out, so the wait runs out; the
    // second meets a service that is still stopping and is turned down at once, which gives the
    // other message.
    const CASE cases[] = {
        {kProbeService, IDC_SERVICE_START, "Fehler beim Starten des Dienstes 'PlmConfigProbe'"},
        {"PlmNoSuchService", IDC_SERVICE_START, "ffnen des Dienstes 'PlmNoSuchService'"},
        {"PlmNoSuchService", IDC_SERVICE_STOP, "ffnen des Dienstes 'PlmNoSuchService'"},
        // The probe holds its stop until it is released.
        {kProbeService, IDC_SERVICE_STOP, "berschreitung beim Anhalten des Dienstes 'PlmConfigProbe'"},
        {kProbeService, IDC_SERVICE_STOP, "Fehler beim Anhalten des Dienstes 'PlmConfigProbe'"},
    };
    for (const CASE& c : cases) {
        // The dialog takes the service from g_process, so each case sets the name before it opens
        // one. SetUp puts the probe's name back for the next test.
        CopyBounded(g_process.serviceName, c.service, sizeof g_process.serviceName);
        std::string text;
        RunDialog([&](HWND dialog) {
            // The buttons follow the state; the commands are sent regardless.
            text = BoxAfterCommand(thread_, dialog, c.command, true);
            PostCommand(dialog, IDCANCEL);
        });
        EXPECT_NE(std::string::npos, text.find(c.text)) << c.service << " " << c.command << ": " << text;
    }
}

}  // namespace

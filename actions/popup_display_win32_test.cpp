#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "actions/action_test_support.h"
#include "actions/popup.h"
#include "engine/run_context.h"

using actiontest::REPORT_LOG;

namespace {

// The box of that caption once it is on the screen; null after the bound.
HWND FindBox(const char* caption) {
    for (int i = 0; i < 1000; ++i) {
        HWND box = FindWindowA("#32770", caption);
        if (box != nullptr) return box;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return nullptr;
}

bool GoneWithin(const char* caption, int ms) {
    for (int i = 0; i < ms / 10; ++i) {
        if (FindWindowA("#32770", caption) == nullptr) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::unique_ptr<ACTION_POPUP> ShowBox(REPORT_LOG* log, const char* caption, RUN_CONTEXT* context) {
    std::unique_ptr<ACTION_POPUP> popup(new ACTION_POPUP(log));
    popup->SetAttributeByName("Buttons", "yes,no");
    popup->SetAttributeByName("Title", caption);
    popup->SetAttributeByName("Text", "Go on?");
    popup->Execute(context);
    return popup;
}

}  // namespace

TEST(PopupOnScreen, ThePressedButtonReachesTheRun) {
    REPORT_LOG log;
    RUN_CONTEXT context;
    const char* caption = "plm popup answer";
    auto popup = ShowBox(&log, caption, &context);
    HWND box = FindBox(caption);
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(popup->Poll(), PollBusy);  // the service thread goes on meanwhile
    HWND no = GetDlgItem(box, IDNO);
    ASSERT_NE(no, nullptr);
    PostMessageA(no, BM_CLICK, 0, 0);
    ASSERT_EQ(actiontest::WaitForEnd(popup.get()), PollEnd);
    char button[20];
    context.GetVariableText("Button", button, sizeof button);
    EXPECT_STREQ(button, "NO");
    EXPECT_EQ(context.ResultCode(), ResultOk);
}

// Ended by force, the worker would leave its box on the screen.
TEST(PopupOnScreen, KillTakesTheBoxAway) {
    REPORT_LOG log;
    RUN_CONTEXT context;
    const char* caption = "plm popup kill";
    auto popup = ShowBox(&log, caption, &context);
    ASSERT_NE(FindBox(caption), nullptr);
    popup->Kill();
    EXPECT_TRUE(GoneWithin(caption, 1000));
    EXPECT_EQ(popup->Poll(), PollEnd);
    EXPECT_TRUE(log.Has("ThreadKilled"));
    EXPECT_FALSE(log.Has("ThreadEnd"));
    EXPECT_EQ(context.FindVariable("Button"), nullptr);
}

namespace {

// What a task pool stop does to four POPUP objects with their boxes up:
// Kill for each in turn. None of them waits for its box to go.
void StopFourBoxes() {
    REPORT_LOG log;
    RUN_CONTEXT contexts[4];
    std::unique_ptr<ACTION_POPUP> popups[4];
    std::string captions[4];
    for (int i = 0; i < 4; ++i) {
        captions[i] = "plm popup stop " + std::to_string(i);
        popups[i] = ShowBox(&log, captions[i].c_str(), &contexts[i]);
    }
    for (int i = 0; i < 4; ++i) ASSERT_NE(FindBox(captions[i].c_str()), nullptr) << i;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 4; ++i) popups[i]->Kill();
    const auto took =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // One worker waited for would take the whole stop wait by itself.
    EXPECT_LT(took, static_cast<long long>(THREADED_ACTION::kStopWaitMs));
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(popups[i]->Poll(), PollEnd) << i;
        popups[i].reset();  // the object goes while its box may still be closing
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(GoneWithin(captions[i].c_str(), 5000)) << i;
        EXPECT_EQ(contexts[i].FindVariable("Button"), nullptr) << i;
    }
    EXPECT_EQ(log.WithKey("ThreadKilled").size(), 4u);
    EXPECT_FALSE(log.Has("ThreadEnd"));
}

// Where a window manager is expected, Wine waits up to two seconds for it
// whenever a window closes; without one every box takes that long to go.
// The case runs once on this desktop and once in a child process that
// expects a window manager, as a user's desktop does.
class ManagedWindows {
public:
    ManagedWindows() {
        char path[MAX_PATH];
        GetModuleFileNameA(nullptr, path, sizeof path);
        const char* name = strrchr(path, '\\');
        key_ = std::string("Software\\Wine\\AppDefaults\\") + (name != nullptr ? name + 1 : path) + "\\X11 Driver";
        HKEY handle;
        if (RegCreateKeyExA(HKEY_CURRENT_USER, key_.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr) !=
            ERROR_SUCCESS)
            return;
        RegSetValueExA(handle, "Managed", 0, REG_SZ, reinterpret_cast<const BYTE*>("Y"), 2);
        RegCloseKey(handle);
    }
    ~ManagedWindows() { RegDeleteKeyA(HKEY_CURRENT_USER, key_.c_str()); }

private:
    std::string key_;
};

DWORD RunThisCaseInAChild(const char* filter) {
    char path[MAX_PATH];
    GetModuleFileNameA(nullptr, path, sizeof path);
    std::string command = std::string("\"") + path + "\" --gtest_filter=" + filter;
    SetEnvironmentVariableA("PLM_POPUP_CHILD", "1");
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    const BOOL started =
        CreateProcessA(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process);
    SetEnvironmentVariableA("PLM_POPUP_CHILD", nullptr);
    if (!started) return GetLastError() | 0x80000000u;
    DWORD code = STILL_ACTIVE;
    if (WaitForSingleObject(process.hProcess, 60000) == WAIT_OBJECT_0) GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return code;
}

}  // namespace

TEST(PopupOnScreen, AStopWithFourBoxesUpDoesNotWaitForThem) {
    StopFourBoxes();
    if (getenv("PLM_POPUP_CHILD") != nullptr) return;
    ManagedWindows managed;
    EXPECT_EQ(RunThisCaseInAChild("PopupOnScreen.AStopWithFourBoxesUpDoesNotWaitForThem"), 0u);
}

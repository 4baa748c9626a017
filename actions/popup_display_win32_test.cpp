#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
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

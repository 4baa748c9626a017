/*
 * Real message boxes are shown and answered here. ShowPopup blocks, so it runs on a second thread
 * while the test thread looks for the dialog among that thread's windows, reads its caption, posts
 * a button command and joins the thread for the result.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "foundation/catalogue.h"
#include "foundation/popup.h"

namespace {

struct Found {
    HWND box = nullptr;
};

// "#32770" is the window class of system dialogs; returning FALSE ends the enumeration at the
// first match.
BOOL CALLBACK FindBox(HWND window, LPARAM param) {
    char cls[32];
    GetClassNameA(window, cls, sizeof cls);
    if (std::string(cls) != "#32770") return TRUE;
    reinterpret_cast<Found*>(param)->box = window;
    return FALSE;
}

// Shows the box on a thread of its own and answers it from this one.
int AnswerBox(int icon, int buttons, const char* caption, int command, std::string* shownCaption) {
    std::atomic<DWORD> threadId{0};
    std::atomic<int> result{-100};
    std::thread shower([&] {
        threadId = GetCurrentThreadId();
        result = ShowPopup(icon, buttons, caption, "Answer me");
    });
    HWND box = nullptr;
    // Polls for up to about five seconds, since the thread id and then the box appear at their own
    // pace.
    for (int i = 0; i < 500 && box == nullptr; ++i) {
        Sleep(10);
        Found found;
        if (threadId != 0) EnumThreadWindows(threadId, FindBox, reinterpret_cast<LPARAM>(&found));
        box = found.box;
    }
    if (box != nullptr) {
        char text[100];
        GetWindowTextA(box, text, sizeof text);
        *shownCaption = text;
        PostMessageA(box, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
    }
    shower.join();
    // -200 means no box was found; neither it nor the initial -100 can be mistaken for a button
    // flag.
    return box != nullptr ? result.load() : -200;
}

TEST(ShowPopupDisplay, PressedButtonsMapToFlags) {
    SetCatalogLanguage(40);
    // 50 is Cancel, Ignore and Retry, shown as Abort/Retry/Ignore, where Abort reads as Cancel. 32
    // is Retry alone, which matches no set and gets a plain OK box.
    struct Case {
        int buttons;
        int command;
        int result;
    } cases[] = {
        {3, IDCANCEL, 2},    // what the Escape key sends
        {15, IDYES, 4},
        {15, IDNO, 8},
        {50, IDRETRY, 32},
        {50, IDABORT, 2},
        {32, IDOK, 1},
    };
    for (const Case& c : cases) {
        std::string caption;
        EXPECT_EQ(AnswerBox(3, c.buttons, "Probe", c.command, &caption), c.result) << c.buttons;
        EXPECT_EQ(caption, "Probe");
    }
    std::string caption;
    EXPECT_EQ(AnswerBox(0, 1, "", IDOK, &caption), 1);
    EXPECT_EQ(caption, "Korvel Automation");
}

}  // namespace

#include <windows.h>

#include <cstring>

#include "actions/popup_box.h"

namespace {

BOOL CALLBACK CancelMessageBox(HWND window, LPARAM) {
    char className[16];
    if (GetClassNameA(window, className, sizeof className) == 0 || strcmp(className, "#32770") != 0) return TRUE;
    // A box without a Cancel button ignores the command for it; its other
    // buttons close it just as well, and no answer is stored either way.
    const int buttons[] = {IDCANCEL, IDABORT, IDNO, IDOK};
    for (int id : buttons) {
        if (GetDlgItem(window, id) == nullptr) continue;
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
        return TRUE;
    }
    PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return TRUE;
}

}  // namespace

void CloseBoxOfThread(uint32_t thread) {
    if (thread == 0) return;
    EnumThreadWindows(thread, CancelMessageBox, 0);
    // The box's modal loop ends on a quit message as well: it covers a box
    // that the thread is still about to show.
    PostThreadMessageA(thread, WM_QUIT, 0, 0);
}

// Message boxes shown for the POPUP action and the reports.
#pragma once

#include <windows.h>

// Button flags, shared with the action's keyword table.
enum { PopupOk = 1, PopupCancel = 2, PopupYes = 4, PopupNo = 8, PopupIgnore = 16, PopupRetry = 32 };
// Icon codes; any other value shows none.
enum { PopupIconStop = 1, PopupIconExclamation = 2, PopupIconInformation = 3, PopupIconQuestion = 4 };

// Shows a box and blocks until it is answered; the pressed button as a
// button flag, or 0 when the box could not be shown. A blank caption takes
// the catalogue's PopupTitle.
int ShowPopup(int icon, int buttons, const char* caption, const char* text);

// The box type (MB_ flags) that ShowPopup passes for the icon and buttons.
UINT PopupBoxType(int icon, int buttons);

// What shows the box; tests replace it. Null restores MessageBoxA.
typedef int(WINAPI* MESSAGE_BOX_FUNCTION)(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void SetMessageBoxFunction(MESSAGE_BOX_FUNCTION function);

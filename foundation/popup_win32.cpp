/*
 * Button flags and an icon code are turned into a Windows message box type, and the pressed button
 * back into a flag. The box goes through a replaceable function pointer, atomic so that it can be
 * swapped while another thread shows a box.
 */
#include "foundation/popup.h"

#include <atomic>

#include "foundation/catalogue.h"
#include "foundation/strings.h"

namespace {

std::atomic<MESSAGE_BOX_FUNCTION> g_messageBox{&MessageBoxA};

// True only when all wanted flags are set; further flags do not matter.
bool Has(int buttons, int wanted) { return (buttons & wanted) == wanted; }

int ButtonFlagOf(int answer) {
    switch (answer) {
    case IDOK: return PopupOk;
    case IDCANCEL: return PopupCancel;
    case IDABORT: return PopupCancel;
    case IDRETRY: return PopupRetry;
    case IDIGNORE: return PopupIgnore;
    case IDYES: return PopupYes;
    case IDNO: return PopupNo;
    default: return PopupOk;
    }
}

}  // namespace

void SetMessageBoxFunction(MESSAGE_BOX_FUNCTION function) {
    g_messageBox.store(function != nullptr ? function : &MessageBoxA);
}

UINT PopupBoxType(int icon, int buttons) {
    UINT type = MB_OK;
    // Larger sets are tested before the smaller ones they contain: 15 (OK, Cancel, Yes, No) would
    // also match Yes/No and OK/Cancel, but gets Yes/No/Cancel.
    if (Has(buttons, PopupCancel | PopupYes | PopupNo)) type = MB_YESNOCANCEL;
    else if (Has(buttons, PopupCancel | PopupIgnore | PopupRetry)) type = MB_ABORTRETRYIGNORE;
    else if (Has(buttons, PopupYes | PopupNo)) type = MB_YESNO;
    else if (Has(buttons, PopupOk | PopupCancel)) type = MB_OKCANCEL;
    switch (icon) {
    case PopupIconStop: type |= MB_ICONSTOP; break;
    case PopupIconExclamation: type |= MB_ICONEXCLAMATION; break;
    case PopupIconInformation: type |= MB_ICONINFORMATION; break;
    case PopupIconQuestion: type |= MB_ICONQUESTION; break;
    default: break;
    }
    return type;
}

int ShowPopup(int icon, int buttons, const char* caption, const char* text) {
    char title[100];
    if (IsBlank(caption)) {
        // title must outlive the box, as caption points into it.
        GetCatalogMessage(title, sizeof title, "RUNINFO", "PopupTitle", nullptr, nullptr, nullptr, nullptr);
        caption = title;
    }
    int answer = g_messageBox.load()(GetActiveWindow(), text != nullptr ? text : "", caption,
                                     PopupBoxType(icon, buttons));
    // A box that could not be shown must not read as a pressed OK.
    if (answer <= 0) return 0;
    return ButtonFlagOf(answer);
}

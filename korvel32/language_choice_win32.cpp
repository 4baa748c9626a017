/*
 * Shows a modal list of languages and answers the number of the one chosen. Korvel_SelectLanguage
 * packs its arguments into a CHOICE on its stack and passes the address to the dialog, which keeps
 * it in its user data while it is open. Each list item carries its language number as item data,
 * and that number becomes the dialog's result. Cancelling, or confirming without a selection,
 * gives the current language back.
 */
#include "foundation/strings.h"
#include "korvel32/korvel32.h"
#include "korvel32/korvel32_resources.h"

namespace {

struct LANGUAGE_NAME {
    int32_t number;
    const char* ownName;     // in the language itself
    const char* germanName;  // in the resource language, translated like any text
};

// A number without an entry here can still be offered; it is shown as digits.
const LANGUAGE_NAME kNames[] = {
    {40, "English (US)", "Englisch (USA)"},
    {44, "English", "Englisch"},
    {49, "Deutsch", "Deutsch"},
};

struct CHOICE {
    const int32_t* languages;
    int32_t current;
    int ownNames;
};

void LanguageName(int32_t number, int ownNames, char* out, int capacity) {
    for (const LANGUAGE_NAME& name : kNames) {
        if (name.number != number) continue;
        if (ownNames == 1) {
            CopyBounded(out, name.ownName, capacity);
        } else {
            CopyBounded(out, name.germanName, capacity);
            // The translation replaces the German name in the same buffer, so capacity has to suit
            // both.
            Quvo_TranslateString("KORVEL", 0, out, capacity);
        }
        return;
    }
    IntToString(number, out, capacity);
}

HINSTANCE OwnModule() {
    HMODULE module = nullptr;
    // Looking the module up by an address inside it finds the library and not the program that
    // loaded it, and the dialog template is in the library. The reference count stays unchanged,
    // so nothing has to be released.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<const char*>(&OwnModule), &module);
    return module;
}

void FillList(HWND dialog, const CHOICE* choice) {
    HWND list = GetDlgItem(dialog, IDC_KORVEL_LANGUAGES);
    // Zero ends the list, so it cannot be offered as a language; a null list shows an empty box.
    for (const int32_t* p = choice->languages; p != nullptr && *p != 0; ++p) {
        char name[100];
        LanguageName(*p, choice->ownNames, name, sizeof name);
        const LRESULT index = SendMessageA(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name));
        if (index < 0) continue;
        // The index is the one the list box answered, which in a sorted box can differ from the
        // order of the languages.
        SendMessageA(list, LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(*p));
        if (*p == choice->current) SendMessageA(list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    }
}

INT_PTR CALLBACK ChoiceProc(HWND dialog, UINT message, WPARAM first, LPARAM second) {
    if (message == WM_INITDIALOG) {
        // Stored before anything else, because the command branch below reads the choice from
        // here.
        SetWindowLongPtrA(dialog, GWLP_USERDATA, second);
        Quvo_TranslateDialog(dialog, "KORVEL", 0);
        FillList(dialog, reinterpret_cast<const CHOICE*>(second));
        return TRUE;
    }
    if (message != WM_COMMAND) return FALSE;
    const CHOICE* choice = reinterpret_cast<const CHOICE*>(GetWindowLongPtrA(dialog, GWLP_USERDATA));
    const int id = LOWORD(first);
    // A double click on an entry counts as OK.
    const bool picked = id == IDC_KORVEL_LANGUAGES && HIWORD(first) == LBN_DBLCLK;
    if (id == IDOK || picked) {
        HWND list = GetDlgItem(dialog, IDC_KORVEL_LANGUAGES);
        const LRESULT index = SendMessageA(list, LB_GETCURSEL, 0, 0);
        // Nothing is selected when the current language is not in the list and the user picked
        // none.
        const LRESULT number = index >= 0 ? SendMessageA(list, LB_GETITEMDATA, static_cast<WPARAM>(index), 0)
                                          : choice->current;
        EndDialog(dialog, number);
        return TRUE;
    }
    if (id == IDCANCEL) {
        EndDialog(dialog, choice->current);
        return TRUE;
    }
    return FALSE;
}

}  // namespace

extern "C" int32_t Korvel_SelectLanguage(HWND owner, const int32_t* languages, int32_t current,
                                         int ownNames) {
    CHOICE choice = {languages, current, ownNames};
    const INT_PTR result = DialogBoxParamA(OwnModule(), MAKEINTRESOURCEA(IDD_KORVEL_LANGUAGE), owner,
                                           ChoiceProc, reinterpret_cast<LPARAM>(&choice));
    // A box that could not be shown leaves the language as it is.
    if (result <= 0) return current;
    return static_cast<int32_t>(result);
}

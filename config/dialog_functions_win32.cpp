/*
 * Wraps the Windows dialog calls for the configurator: translated strings and messages, check
 * boxes, text and number fields, combo entries and repainting. Strings, message boxes and dialogs
 * use the instance in g_config, so InitConfigState must run before them.
 */
#include "config/dialog_functions.h"

#include "config/config_state.h"
#include "foundation/strings.h"
#include "korvel32/korvel32.h"

int LoadTranslatedString(HINSTANCE instance, int id, char* out, int capacity) {
    if (out == nullptr || capacity <= 0) return 0;
    out[0] = '\0';
    if (LoadStringA(instance, static_cast<UINT>(id), out, capacity) <= 0) return 0;
    // Translates in place, so the length is measured afterwards and can differ from what
    // LoadStringA returned.
    Quvo_TranslateString(kConfigModule, 0, out, capacity);
    return lstrlenA(out);
}

INT_PTR ShowDialogBox(DLGPROC procedure, int templateId, HWND parent, LPARAM parameter) {
    return DialogBoxParamA(g_config.instance, MAKEINTRESOURCEA(templateId), parent, procedure, parameter);
}

int ShowMessageById(int id, const char* insert1, const char* insert2, const char* insert3) {
    KORVEL_MESSAGE_BOX block;
    ZeroMemory(&block, sizeof block);
    block.instance = g_config.instance;
    block.version = 1;
    block.stringId = id;
    block.module = kConfigModule;
    block.insert[0] = insert1;
    block.insert[1] = insert2;
    block.insert[2] = insert3;
    block.ownActiveWindow = 1;
    return Korvel_Message_Box(&block);
}

int GetCheckState(HWND window, int id) {
    // A box in the indeterminate state counts as not checked.
    return IsDlgButtonChecked(window, id) == BST_CHECKED ? 1 : 0;
}

void SetCheckState(HWND window, int id, int checked) {
    CheckDlgButton(window, id, checked ? BST_CHECKED : BST_UNCHECKED);
}

// Touches only the given bit: with flags 13 and bit 4, an unticked box leaves 9.
void CheckToFlag(HWND window, int id, int bit, int* flags) {
    if (GetCheckState(window, id)) {
        *flags |= bit;
    } else {
        *flags &= ~bit;
    }
}

void FlagToCheck(HWND window, int id, int bit, int flags) { SetCheckState(window, id, (flags & bit) != 0); }

void SetControlText(HWND window, int id, const char* text) {
    SetDlgItemTextA(window, id, text != nullptr ? text : "");
}

void GetControlText(HWND window, int id, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return;
    // Emptied first, so a missing control yields an empty string instead of old buffer contents.
    out[0] = '\0';
    GetDlgItemTextA(window, id, out, capacity);
    out[capacity - 1] = '\0';
}

void SetControlNumber(HWND window, int id, int32_t number) {
    char text[20];
    IntToString(number, text, sizeof text);
    SetControlText(window, id, text);
}

int32_t GetControlNumber(HWND window, int id) {
    char text[100];
    GetControlText(window, id, text, sizeof text);
    return ToLong(text);
}

void EnableControls(HWND window, const int* ids, int enable) {
    for (const int* id = ids; *id != 0; ++id) EnableWindow(GetDlgItem(window, *id), enable ? TRUE : FALSE);
}

void FillComboFromTable(HWND combo, const COMBO_ROW* rows) {
    // A string that cannot be loaded still adds its row, with empty text, so its data stays
    // selectable.
    for (const COMBO_ROW* row = rows; row->stringId != 0; ++row) {
        char text[100];
        LoadTranslatedString(g_config.instance, row->stringId, text, sizeof text);
        Korvel_AddBoxEntry(combo, text, row->data, -1, 0);
    }
}

void GetControlInnerRect(HWND window, int id, RECT* rect) {
    SetRectEmpty(rect);
    HWND control = GetDlgItem(window, id);
    if (control == nullptr || !GetWindowRect(control, rect)) return;
    // GetWindowRect gives screen coordinates; the two points are the rectangle's corners, moved
    // into the window's client area.
    MapWindowPoints(nullptr, window, reinterpret_cast<POINT*>(rect), 2);
    InflateRect(rect, -1, -1);
}

void InvalidateControlArea(HWND window, int id) {
    RECT rect;
    GetControlInnerRect(window, id, &rect);
    // Undoes the inner margin of 1 and adds 9 pixels around the control: left edge 20 becomes 21,
    // then 11.
    InflateRect(&rect, 10, 10);
    InvalidateRect(window, &rect, TRUE);
}

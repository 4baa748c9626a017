// Small dialog helpers of the configurator.
#pragma once

#include <windows.h>

#include <cstdint>

// The string resource, translated; its length, 0 when there is none.
int LoadTranslatedString(HINSTANCE instance, int id, char* out, int capacity);
INT_PTR ShowDialogBox(DLGPROC procedure, int templateId, HWND parent, LPARAM parameter);
// The button pressed (IDYES for yes).
int ShowMessageById(int id, const char* insert1, const char* insert2, const char* insert3);

int GetCheckState(HWND window, int id);
void SetCheckState(HWND window, int id, int checked);
void CheckToFlag(HWND window, int id, int bit, int* flags);
void FlagToCheck(HWND window, int id, int bit, int flags);
void SetControlText(HWND window, int id, const char* text);
void GetControlText(HWND window, int id, char* out, int capacity);
void SetControlNumber(HWND window, int id, int32_t number);
int32_t GetControlNumber(HWND window, int id);
// ids ends with 0.
void EnableControls(HWND window, const int* ids, int enable);

struct COMBO_ROW {
    int stringId;  // 0 ends the table
    LPARAM data;
};
void FillComboFromTable(HWND combo, const COMBO_ROW* rows);

void GetControlInnerRect(HWND window, int id, RECT* rect);
void InvalidateControlArea(HWND window, int id);

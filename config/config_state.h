// The configurator's process-wide values and its one state record.
#pragma once

#include <windows.h>

#include <cstdint>

// Set once at start (tests set their own before they open a dialog).
struct CONFIG_PROCESS {
    char registryRoot[500];
    char serviceName[200];
    int32_t language;
};
extern CONFIG_PROCESS g_process;

// The translation module name of every text of the configurator.
inline constexpr const char kConfigModule[] = "CONFIG";

struct CONFIG_DIALOG {
    HINSTANCE instance;
    HWND window;
    char title[100];
    char version[100];
    char programDirectory[512];
    int MessageFlagsError;
    int MessageFlagsWarning;
    int MessageFlagsInfo;
    int ExecuteInfoLevel;
    int Beep;
    char LogFile[512];
    int MaxLogFileSize;
    int ClearLogOnStart;
    char mailUser[200];
    char mailPassword[100];  // plain in memory only
    char TaskPoolDirectory[512];
};
extern CONFIG_DIALOG g_config;

int ConfigMain(HINSTANCE instance);
void InitConfigState(CONFIG_DIALOG* state, HINSTANCE instance);
void ApplyLanguage(CONFIG_DIALOG* state);
void LoadSettings(CONFIG_DIALOG* state);
void SaveSettings(const CONFIG_DIALOG* state);
void SelectServerLanguage(CONFIG_DIALOG* state);
void RunTranslationAssistance(CONFIG_DIALOG* state);
void ShowAboutBox(CONFIG_DIALOG* state);

extern "C" INT_PTR CALLBACK Config_Dialog_Callback(HWND window, UINT message, WPARAM first,
                                                   LPARAM second);
INT_PTR InitConfigDialog(CONFIG_DIALOG* state, HWND window);
INT_PTR HandleConfigCommand(CONFIG_DIALOG* state, WPARAM first, LPARAM second);
void ShowDialogTitle(CONFIG_DIALOG* state);
void SettingsToControls(CONFIG_DIALOG* state);
void ControlsToSettings(CONFIG_DIALOG* state);
// 1 when the edits may be saved; else the reason is shown, the dialog stays
// open and the control at fault has the focus.
int AcceptControls(CONFIG_DIALOG* state);
void SetDefaultMessageFlags(CONFIG_DIALOG* state);

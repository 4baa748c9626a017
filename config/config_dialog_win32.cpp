/*
 * Runs the configurator's main dialog: it shows the settings held in a CONFIG_DIALOG record, takes
 * the edits back and reacts to the buttons. The record arrives with WM_INITDIALOG and stays in the
 * window's user data, where later messages find it. Its values go to the controls when the dialog
 * starts and come back on OK, Apply or a change of language; OK and Apply then write them to the
 * registry through SaveSettings. The log file commands work on the path now in the control, which
 * may not be saved yet.
 */
#include "config/config_state.h"
#include "config/dialog_functions.h"
#include "config/log_viewer.h"
#include "config/resource_ids.h"
#include "config/service_control.h"
#include "foundation/files.h"
#include "foundation/strings.h"
#include "korvel32/korvel32.h"

namespace {

// Media bits shown in the grid; bit 1 (message box) is kept as read.
constexpr int kEventLogBit = 4;
constexpr int kLogFileBit = 8;
constexpr int kConsoleBit = 2;

// Ties one flags field of the record to its three check boxes. The member pointer lets the loops
// below treat errors, warnings and infos with the same code.
struct MEDIA_ROW {
    int CONFIG_DIALOG::*flags;
    int eventLog;
    int logFile;
    int console;
};
const MEDIA_ROW kMediaRows[] = {
    {&CONFIG_DIALOG::MessageFlagsError, IDC_EVENTLOG_ERROR, IDC_LOGFILE_ERROR, IDC_CONSOLE_ERROR},
    {&CONFIG_DIALOG::MessageFlagsWarning, IDC_EVENTLOG_WARNING, IDC_LOGFILE_WARNING, IDC_CONSOLE_WARNING},
    {&CONFIG_DIALOG::MessageFlagsInfo, IDC_EVENTLOG_INFO, IDC_LOGFILE_INFO, IDC_CONSOLE_INFO},
};

// The row with string 0 ends the table for FillComboFromTable. The second number travels as item
// data and is the value that ExecuteInfoLevel holds.
const COMBO_ROW kLevelRows[] = {
    {IDS_LEVEL_1, 1}, {IDS_LEVEL_2, 2}, {IDS_LEVEL_3, 3}, {IDS_LEVEL_4, 4}, {0, 0}};

void PickLogFile(CONFIG_DIALOG* state) {
    char path[512];
    GetControlText(state->window, IDC_LOGFILE, path, sizeof path);
    KORVEL_PICKER block;
    ZeroMemory(&block, sizeof block);
    block.size = sizeof block;
    block.instance = state->instance;
    block.filterId = IDS_LOG_FILTER;
    block.titleId = IDS_LOG_PICK_TITLE;
    block.hive = HKEY_CURRENT_USER;
    block.mode = 2;
    block.module = kConfigModule;
    // The path buffer carries the current text in and the choice out. The control changes only on
    // a nonzero result, and the record only when the controls are next read.
    if (Korvel_ExtendedFileNameDialog(path, sizeof path, &block)) SetControlText(state->window, IDC_LOGFILE, path);
}

void PickTaskPoolDirectory(CONFIG_DIALOG* state) {
    char title[200];
    LoadTranslatedString(state->instance, IDS_JOBDIR_TITLE, title, sizeof title);
    // The record's own field serves as the buffer here, so it takes on the control's text before
    // OK or Apply; the registry still waits for SaveSettings.
    GetControlText(state->window, IDC_JOBDIR, state->TaskPoolDirectory, sizeof state->TaskPoolDirectory);
    if (Korvel_DirectoryDialog(state->TaskPoolDirectory, sizeof state->TaskPoolDirectory, title, nullptr, 0) == 1)
        SetControlText(state->window, IDC_JOBDIR, state->TaskPoolDirectory);
}

void DeleteLogFile(CONFIG_DIALOG* state) {
    char path[512];
    GetControlText(state->window, IDC_LOGFILE, path, sizeof path);
    if (ShowMessageById(IDS_ASK_DELETE_LOG, path, nullptr, nullptr) != IDYES) return;
    // RemoveFile returns 0 on success, so a nonzero result leads to the failure message.
    if (RemoveFile(path) != 0) {
        ShowMessageById(IDS_DELETE_LOG_FAILED, path, nullptr, nullptr);
    } else {
        ShowMessageById(IDS_LOG_DELETED, path, nullptr, nullptr);
    }
}

void ViewLogFile(CONFIG_DIALOG* state) {
    char path[512];
    GetControlText(state->window, IDC_LOGFILE, path, sizeof path);
    ShowLogViewer(state->window, path);
}

}  // namespace

extern "C" INT_PTR CALLBACK Config_Dialog_Callback(HWND window, UINT message, WPARAM first,
                                                   LPARAM second) {
    // The record must be stored before the lookup below, since InitConfigDialog already needs it.
    // The pointer is the parameter that ConfigMain hands to ShowDialogBox.
    if (message == WM_INITDIALOG) SetWindowLongPtrA(window, GWLP_USERDATA, second);
    CONFIG_DIALOG* state = reinterpret_cast<CONFIG_DIALOG*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG. No record is stored
    // then, and 0 leaves them to the default handling.
    if (state == nullptr) return 0;
    switch (message) {
    case WM_PAINT: return PaintStatusLamp(state);
    case WM_INITDIALOG: return InitConfigDialog(state, window);
    case WM_COMMAND: return HandleConfigCommand(state, first, second);
    default: return 0;
    }
}

INT_PTR InitConfigDialog(CONFIG_DIALOG* state, HWND window) {
    state->window = window;
    Quvo_TranslateDialog(window, kConfigModule, 0);
    // Read after the translation, so the title is in the chosen language, and before
    // ShowDialogTitle, which adds the version to the caption but not to this field.
    GetWindowTextA(window, state->title, sizeof state->title);
    ShowDialogTitle(state);
    HICON icon = LoadIconA(state->instance, MAKEINTRESOURCEA(IDI_CONFIG));
    if (icon != nullptr) SendMessageA(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
    // The combo needs its entries before SettingsToControls, which finds the level by item data.
    FillComboFromTable(GetDlgItem(window, IDC_LEVEL_COMBO), kLevelRows);
    SettingsToControls(state);
    // A negative status closes the dialog at once. The result IDCANCEL is not CONFIG_END_RELOAD,
    // so the loop in ConfigMain ends too.
    if (ShowServiceStatus(state) < 0) {
        EndDialog(window, IDCANCEL);
        return 1;
    }
    UpdateServiceButtons(state);
    return 1;
}

void ShowDialogTitle(CONFIG_DIALOG* state) {
    char caption[100];
    FormatBounded(caption, sizeof caption, "%s  %s", state->title, state->version);
    SetWindowTextA(state->window, caption);
}

void SettingsToControls(CONFIG_DIALOG* state) {
    HWND window = state->window;
    for (const MEDIA_ROW& row : kMediaRows) {
        FlagToCheck(window, row.eventLog, kEventLogBit, state->*row.flags);
        FlagToCheck(window, row.logFile, kLogFileBit, state->*row.flags);
        FlagToCheck(window, row.console, kConsoleBit, state->*row.flags);
    }
    HWND combo = GetDlgItem(window, IDC_LEVEL_COMBO);
    const int index = Korvel_GetBoxIndexByItemData(combo, state->ExecuteInfoLevel);
    // A level that no entry carries selects the first entry instead, and the next save then stores
    // that entry's value.
    Korvel_SetBoxIndex(combo, index >= 0 ? index : 0);
    SetCheckState(window, IDC_BEEP, state->Beep);
    SetControlText(window, IDC_LOGFILE, state->LogFile);
    SetControlNumber(window, IDC_MAXLOGSIZE, state->MaxLogFileSize);
    SetCheckState(window, IDC_CLEARLOG, state->ClearLogOnStart);
    SetControlText(window, IDC_MAIL_USER, state->mailUser);
    SetControlText(window, IDC_MAIL_PASSWORD, state->mailPassword);
    SetControlText(window, IDC_JOBDIR, state->TaskPoolDirectory);
}

// Changes one bit at a time, so bits without a check box survive. With flags 9 (8 and 1), ticking
// the event log box gives 13 and then clearing the log file box gives 5; bit 1 is still set. Text
// longer than its field is cut to fit.
void ControlsToSettings(CONFIG_DIALOG* state) {
    HWND window = state->window;
    for (const MEDIA_ROW& row : kMediaRows) {
        CheckToFlag(window, row.eventLog, kEventLogBit, &(state->*row.flags));
        CheckToFlag(window, row.logFile, kLogFileBit, &(state->*row.flags));
        CheckToFlag(window, row.console, kConsoleBit, &(state->*row.flags));
    }
    state->ExecuteInfoLevel = static_cast<int>(Korvel_GetItemData(GetDlgItem(window, IDC_LEVEL_COMBO), -1));
    state->Beep = GetCheckState(window, IDC_BEEP);
    state->ClearLogOnStart = GetCheckState(window, IDC_CLEARLOG);
    GetControlText(window, IDC_LOGFILE, state->LogFile, sizeof state->LogFile);
    state->MaxLogFileSize = GetControlNumber(window, IDC_MAXLOGSIZE);
    GetControlText(window, IDC_MAIL_USER, state->mailUser, sizeof state->mailUser);
    GetControlText(window, IDC_MAIL_PASSWORD, state->mailPassword, sizeof state->mailPassword);
    GetControlText(window, IDC_JOBDIR, state->TaskPoolDirectory, sizeof state->TaskPoolDirectory);
}

// A size below 1 KB would make the service halve its log before every line,
// so the log would never hold more than a line or two.
int AcceptControls(CONFIG_DIALOG* state) {
    if (GetControlNumber(state->window, IDC_MAXLOGSIZE) >= 1) return 1;
    ShowMessageById(IDS_BAD_LOG_SIZE, nullptr, nullptr, nullptr);
    HWND size = GetDlgItem(state->window, IDC_MAXLOGSIZE);
    SetFocus(size);
    // Selects the whole text, so that typing replaces the rejected number.
    SendMessageA(size, EM_SETSEL, 0, -1);
    return 0;
}

// Changes the check boxes only; the flags follow when the controls are next read. The result, log
// file alone, matches the default of 8 in LoadSettings.
void SetDefaultMessageFlags(CONFIG_DIALOG* state) {
    for (const MEDIA_ROW& row : kMediaRows) {
        SetCheckState(state->window, row.eventLog, 0);
        SetCheckState(state->window, row.logFile, 1);
        SetCheckState(state->window, row.console, 0);
    }
}

INT_PTR HandleConfigCommand(CONFIG_DIALOG* state, WPARAM first, LPARAM second) {
    switch (GetWmCommandId(first, second)) {
    case IDOK:
        if (!AcceptControls(state)) break;
        ControlsToSettings(state);
        SaveSettings(state);
        EndDialog(state->window, IDOK);
        break;
    case IDCANCEL: EndDialog(state->window, IDCANCEL); break;
    case IDC_APPLY:
        // Same steps as OK, but the dialog stays open. AcceptControls comes first because
        // ControlsToSettings copies the size without a check.
        if (!AcceptControls(state)) break;
        ControlsToSettings(state);
        SaveSettings(state);
        break;
    case IDC_ABOUT: ShowAboutBox(state); break;
    case IDC_LANGUAGE:
        SelectServerLanguage(state);
        // Keeps unsaved edits in the record, so the dialog that ConfigMain opens next shows them
        // again. They reach the registry only with a later OK or Apply.
        ControlsToSettings(state);
        EndDialog(state->window, CONFIG_END_RELOAD);
        break;
    case IDC_TRANSLATE: RunTranslationAssistance(state); break;
    case IDC_LOGFILE_PICK: PickLogFile(state); break;
    case IDC_JOBDIR_PICK: PickTaskPoolDirectory(state); break;
    case IDC_DEFAULT_FLAGS: SetDefaultMessageFlags(state); break;
    case IDC_LOG_VIEW: ViewLogFile(state); break;
    case IDC_LOG_DELETE: DeleteLogFile(state); break;
    case IDC_SERVICE_START: StartServerService(state); break;
    case IDC_SERVICE_STOP: StopServerService(state); break;
    default: break;
    }
    return 1;
}

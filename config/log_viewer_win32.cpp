/*
 * Runs the dialog that lists the log. ShowLogViewer creates the view, loads its flags from the
 * registry and hands it to the dialog, whose callback finds it again through the window's user
 * data. FillLogList does the main work: it scans the whole file anew when the dialog opens, when a
 * level box is clicked and on refresh, then fills the rows from the offsets found. The flags are
 * written back when the dialog is closed.
 */
#include "config/log_viewer.h"

#include <commctrl.h>
#include <share.h>

#include <memory>
#include <new>

#include "config/config_state.h"
#include "config/dialog_functions.h"
#include "config/resource_ids.h"
#include "foundation/catalogue.h"
#include "foundation/files.h"
#include "foundation/strings.h"
#include "korvel32/korvel32.h"

namespace {

// The scan stops after this many passing lines. At 4 bytes each the table takes 4,000,000 bytes,
// too much for a usual stack, so FillLogList allocates it on the heap.
constexpr int32_t kOffsetCapacity = 1000000;

// Ties a registry value to its member in the view and to its check box. Loading, saving, showing
// and reading the boxes all loop over kViewFlags, so the three stay in step; a new flag also needs
// its id in HandleLogViewerCommand and a place in LOG_FILTER.
struct VIEW_FLAG {
    const char* name;
    int VIEWLOG_DIALOG::*field;
    int checkBox;
};
const VIEW_FLAG kViewFlags[] = {
    {"DisplayErrors", &VIEWLOG_DIALOG::DisplayErrors, IDC_VIEW_ERRORS},
    {"DisplayWarnings", &VIEWLOG_DIALOG::DisplayWarnings, IDC_VIEW_WARNINGS},
    {"DisplayInfos", &VIEWLOG_DIALOG::DisplayInfos, IDC_VIEW_INFOS},
};

void ReadLogTexts(LOG_TEXTS* texts) {
    GetCatalogMessage(texts->error, sizeof texts->error, "LOGDISPLAY", "Error", nullptr, nullptr, nullptr, nullptr);
    GetCatalogMessage(texts->warning, sizeof texts->warning, "LOGDISPLAY", "Warning", nullptr, nullptr, nullptr,
                      nullptr);
    GetCatalogMessage(texts->info, sizeof texts->info, "LOGDISPLAY", "Info", nullptr, nullptr, nullptr, nullptr);
    GetCatalogMessage(texts->dateFormat, sizeof texts->dateFormat, "LOGDISPLAY", "DateFormat", nullptr, nullptr,
                      nullptr, nullptr);
    GetCatalogMessage(texts->timeFormat, sizeof texts->timeFormat, "LOGDISPLAY", "TimeFormat", nullptr, nullptr,
                      nullptr, nullptr);
    GetCatalogMessage(texts->entriesFormat, sizeof texts->entriesFormat, "LOGDISPLAY", "EntriesFormat", nullptr,
                      nullptr, nullptr, nullptr);
}

class OpenLog {
public:
    // Readers and writers stay welcome: the running service goes on appending.
    explicit OpenLog(const char* path) : file_(OpenFileNoInherit(path, "rb", _SH_DENYNO)) {}
    ~OpenLog() {
        if (file_ != nullptr) fclose(file_);
    }
    OpenLog(const OpenLog&) = delete;
    OpenLog& operator=(const OpenLog&) = delete;
    FILE* get() const { return file_; }

private:
    FILE* file_;
};

// A list that redraws itself for each of thousands of rows takes most of a
// minute to fill; drawn once at the end it takes a moment.
class REDRAW_PAUSE {
public:
    explicit REDRAW_PAUSE(HWND list) : list_(list) { SendMessageA(list_, WM_SETREDRAW, FALSE, 0); }
    ~REDRAW_PAUSE() {
        // Drawing must be on again before the list is invalidated; switching it on does not by
        // itself repaint the rows added meanwhile.
        SendMessageA(list_, WM_SETREDRAW, TRUE, 0);
        InvalidateRect(list_, nullptr, TRUE);
    }
    REDRAW_PAUSE(const REDRAW_PAUSE&) = delete;
    REDRAW_PAUSE& operator=(const REDRAW_PAUSE&) = delete;

private:
    HWND list_;
};

void FillRows(HWND list, LOG_READER* reader, const int32_t* offsets, int32_t count, const LOG_TEXTS& texts) {
    LOG_ENTRY* entry = new (std::nothrow) LOG_ENTRY;
    if (entry == nullptr) return;
    // Offsets are stored oldest first and read from the end, so row 0 is the newest line: with
    // count 3, j = 0 takes offsets[2]. Failures leave by break, not return, so that entry is still
    // deleted below.
    for (int32_t j = 0; j < count; ++j) {
        if (!ReadLogEntry(reader, offsets[count - 1 - j], entry)) break;
        LOG_ROW row;
        FormatLogRow(*entry, texts, &row);
        // The other columns use the index the list answers, not j, because the list decides where
        // the row goes.
        const int index = Korvel_ListView_InsertItem(list, j, row.date, 0, 0);
        if (index < 0) break;
        Korvel_ListView_SetItemText(list, index, 1, row.time);
        Korvel_ListView_SetItemText(list, index, 2, row.type);
        Korvel_ListView_SetItemText(list, index, 3, entry->text);
    }
    delete entry;
}

}  // namespace

// Emptying the list would otherwise announce each of its rows one by one.
INT_PTR AnswerListNotice(VIEWLOG_DIALOG* view, const NMHDR* notice) {
    if (notice == nullptr || notice->hwndFrom != view->list || notice->code != LVN_DELETEALLITEMS) return 0;
    // A dialog procedure's return value only says that the message was handled. The answer for the
    // list goes through DWLP_MSGRESULT, and TRUE there suppresses the notices for single rows.
    SetWindowLongPtrA(view->window, DWLP_MSGRESULT, TRUE);
    return 1;
}

void LoadViewFlags(VIEWLOG_DIALOG* view) {
    for (const VIEW_FLAG& f : kViewFlags)
        view->*f.field = Korvel_ReadLongFromHKLM(g_process.registryRoot, "ViewLog", f.name, 1);
}

void SaveViewFlags(const VIEWLOG_DIALOG* view) {
    for (const VIEW_FLAG& f : kViewFlags)
        Korvel_WriteLongToHKLM(g_process.registryRoot, "ViewLog", f.name, view->*f.field);
}

void ShowLogViewer(HWND parent, const char* path) {
    // The parentheses zero the whole struct, so window and list start as null.
    VIEWLOG_DIALOG* view = new (std::nothrow) VIEWLOG_DIALOG();
    if (view == nullptr) {
        ShowMessageById(IDS_NO_MEMORY, nullptr, nullptr, nullptr);
        return;
    }
    CopyBounded(view->path, path, sizeof view->path);
    LoadViewFlags(view);
    // The view may be deleted only after this call, since the dialog works on it until EndDialog
    // has taken effect.
    ShowDialogBox(ViewLogCallback, IDD_VIEWLOG, parent, reinterpret_cast<LPARAM>(view));
    delete view;
}

extern "C" INT_PTR CALLBACK ViewLogCallback(HWND window, UINT message, WPARAM first, LPARAM second) {
    // Stored before it is read back, so WM_INITDIALOG already finds its view. Messages that arrive
    // earlier, such as WM_SETFONT, find null and are left to the default handling.
    if (message == WM_INITDIALOG) SetWindowLongPtrA(window, GWLP_USERDATA, second);
    VIEWLOG_DIALOG* view = reinterpret_cast<VIEWLOG_DIALOG*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (view == nullptr) return 0;
    if (message == WM_INITDIALOG) return InitLogViewer(view, window);
    if (message == WM_COMMAND) return HandleLogViewerCommand(view, first, second);
    if (message == WM_NOTIFY) return AnswerListNotice(view, reinterpret_cast<const NMHDR*>(second));
    return 0;
}

INT_PTR InitLogViewer(VIEWLOG_DIALOG* view, HWND window) {
    // window and list must both be set before FillLogList: emptying the list sends a notice
    // straight back to ViewLogCallback, and AnswerListNotice uses both.
    view->window = window;
    Quvo_TranslateDialog(window, kConfigModule, 0);
    view->list = GetDlgItem(window, IDC_VIEW_LIST);
    char columns[1000];
    LoadTranslatedString(g_config.instance, IDS_VIEW_COLUMNS, columns, sizeof columns);
    Korvel_ListView_CreateColumns(view->list, 0, columns);
    SendMessageA(view->list, LVM_SETEXTENDEDLISTVIEWSTYLE, 0, LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT);
    for (const VIEW_FLAG& f : kViewFlags) SetCheckState(window, f.checkBox, view->*f.field);
    FillLogList(view);
    return 1;
}

INT_PTR HandleLogViewerCommand(VIEWLOG_DIALOG* view, WPARAM first, LPARAM second) {
    const int id = GetWmCommandId(first, second);
    const int notification = GetWmCommandNotif(first, second);
    // Esc and the close box of a dialog arrive as IDCANCEL too, so the flags are saved on those
    // ways out as well.
    if (id == IDCANCEL) {
        SaveViewFlags(view);
        EndDialog(view->window, IDCANCEL);
    } else if ((id == IDC_VIEW_ERRORS || id == IDC_VIEW_WARNINGS || id == IDC_VIEW_INFOS) && notification == 0) {
        // Reads all the boxes, not just the one clicked, so the view matches the screen whichever
        // id arrived.
        for (const VIEW_FLAG& f : kViewFlags) view->*f.field = GetCheckState(view->window, f.checkBox);
        FillLogList(view);
    } else if (id == IDC_VIEW_REFRESH && notification == 0) {
        FillLogList(view);
    }
    return 1;
}

void FillLogList(VIEWLOG_DIALOG* view) {
    if (view->list == nullptr) return;
    // Its destructor turns drawing on again at each return below. The list is emptied before the
    // path and file are checked, so a log that cannot be opened shows no rows left from the
    // previous fill.
    REDRAW_PAUSE pause(view->list);
    SendMessageA(view->list, LVM_DELETEALLITEMS, 0, 0);
    if (IsBlank(view->path)) return;
    LOG_TEXTS texts;
    ReadLogTexts(&texts);
    // Declared before the reader, and so destroyed after it: the reader only borrows this FILE.
    OpenLog log(view->path);
    if (log.get() == nullptr) return;
    std::unique_ptr<int32_t[]> offsets(new (std::nothrow) int32_t[kOffsetCapacity]);
    std::unique_ptr<LOG_READER> reader(new (std::nothrow) LOG_READER(log.get()));
    if (offsets == nullptr || reader == nullptr) {
        ShowMessageById(IDS_NO_MEMORY, nullptr, nullptr, nullptr);
        return;
    }
    const LOG_FILTER filter = {view->DisplayErrors, view->DisplayWarnings, view->DisplayInfos};
    const int32_t count = CollectLogOffsets(reader.get(), filter, offsets.get(), kOffsetCapacity);
    char label[20];
    FormatEntryCount(texts.entriesFormat, count, label, sizeof label);
    SetControlText(view->window, IDC_VIEW_COUNT, label);
    // The service may have cut or rewritten the file since the scan.
    reader->Forget();
    // Room for every row at once, not grown row by row.
    SendMessageA(view->list, LVM_SETITEMCOUNT, static_cast<WPARAM>(count), LVSICF_NOINVALIDATEALL);
    // Takes the same reader, now without its block, so each row shows what the file holds at this
    // moment and not what the scan saw.
    FillRows(view->list, reader.get(), offsets.get(), count, texts);
}

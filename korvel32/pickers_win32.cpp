#include <windows.h>

#include <commdlg.h>
#include <shlobj.h>

#include "foundation/strings.h"
#include "korvel32/korvel32.h"

namespace {

// The text of an id of the block's instance, translated, or the given text.
void BlockText(const KORVEL_PICKER* block, int32_t id, const char* given, char* out, int capacity) {
    out[0] = '\0';
    if (given != nullptr) {
        CopyBounded(out, given, capacity);
        return;
    }
    if (id == 0 || LoadStringA(block->instance, static_cast<UINT>(id), out, capacity) <= 0) return;
    Quvo_TranslateString(block->module, 0, out, capacity);
}

// A chosen directory comes back without any way to tell its buffer size,
// so it is read aside into a full-size one.
int CALLBACK StartAt(HWND window, UINT message, LPARAM, LPARAM start) {
    if (message == BFFM_INITIALIZED && start != 0) SendMessageA(window, BFFM_SETSELECTIONA, TRUE, start);
    return 0;
}

}  // namespace

extern "C" {

int Korvel_ExtendedFileNameDialog(char* path, int capacity, const KORVEL_PICKER* block) {
    if (path == nullptr || capacity < 1 || block == nullptr) return 0;
    char filter[400];
    BlockText(block, block->filterId, block->filterText, filter, sizeof filter - 1);
    // "|" parts the filter's names and patterns; the dialog wants NULs and a
    // double NUL at the end.
    const int length = lstrlenA(filter);
    filter[length + 1] = '\0';
    ReplaceChar(filter, '|', '\0');
    char title[200];
    BlockText(block, block->titleId, block->titleText, title, sizeof title);
    char chosen[MAX_PATH];
    CopyBounded(chosen, path, sizeof chosen);
    OPENFILENAMEA dialog;
    ZeroMemory(&dialog, sizeof dialog);
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = GetActiveWindow();
    dialog.hInstance = block->instance;
    dialog.lpstrFilter = filter[0] != '\0' ? filter : nullptr;
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = chosen;
    dialog.nMaxFile = sizeof chosen;
    dialog.lpstrTitle = title[0] != '\0' ? title : nullptr;
    dialog.Flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
    if (block->mode == 1) dialog.Flags |= OFN_FILEMUSTEXIST;
    if (!GetOpenFileNameA(&dialog)) return 0;
    if (lstrlenA(chosen) >= capacity) return 0;
    CopyBounded(path, chosen, capacity);
    return 1;
}

int Korvel_DirectoryDialog(char* path, int capacity, const char* title, HWND owner, int) {
    if (path == nullptr || capacity < 1) return 0;
    char chosen[MAX_PATH];
    CopyBounded(chosen, path, sizeof chosen);
    BROWSEINFOA browse;
    ZeroMemory(&browse, sizeof browse);
    browse.hwndOwner = owner != nullptr ? owner : GetActiveWindow();
    browse.pszDisplayName = chosen;
    browse.lpszTitle = title;
    browse.ulFlags = BIF_RETURNONLYFSDIRS | BIF_NEWDIALOGSTYLE;
    browse.lpfn = StartAt;
    browse.lParam = reinterpret_cast<LPARAM>(path);
    LPITEMIDLIST item = SHBrowseForFolderA(&browse);
    if (item == nullptr) return 0;
    const BOOL named = SHGetPathFromIDListA(item, chosen);
    CoTaskMemFree(item);
    if (!named || lstrlenA(chosen) >= capacity) return 0;
    CopyBounded(path, chosen, capacity);
    return 1;
}

}  // extern "C"

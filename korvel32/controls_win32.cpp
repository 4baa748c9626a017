/*
 * Thin wrappers that turn plain arguments into window messages for combo boxes and list views, and
 * take WM_COMMAND parameters apart. They hold no state: the controls keep the texts, the selection
 * and the item data, and each answer comes from the control's reply. Item data ties a combo box
 * entry to the caller's own value, so an entry can be found again without knowing its position.
 */
#include <windows.h>

#include <commctrl.h>

#include "foundation/strings.h"
#include "korvel32/korvel32.h"

extern "C" {

int GetWmCommandId(WPARAM first, LPARAM) { return LOWORD(first); }
int GetWmCommandNotif(WPARAM first, LPARAM) { return HIWORD(first); }

int Korvel_AddBoxEntry(HWND box, const char* text, LPARAM data, int position, int select) {
    const LRESULT index = position < 0
        ? SendMessageA(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : ""))
        : SendMessageA(box, CB_INSERTSTRING, static_cast<WPARAM>(position),
                       reinterpret_cast<LPARAM>(text != nullptr ? text : ""));
    // CB_ERR is -1 and CB_ERRSPACE is -2; both come back to the caller as -1.
    if (index < 0) return -1;
    // The data goes to the index the box answered, since a sorted box places an added string
    // itself.
    SendMessageA(box, CB_SETITEMDATA, static_cast<WPARAM>(index), data);
    if (select == 1) SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
    return static_cast<int>(index);
}

int Korvel_GetBoxIndexByItemData(HWND box, LPARAM data) {
    const LRESULT count = SendMessageA(box, CB_GETCOUNT, 0, 0);
    // The first match wins when several items carry the same data.
    for (LRESULT i = 0; i < count; ++i) {
        if (SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(i), 0) == data) return static_cast<int>(i);
    }
    return -1;
}

int Korvel_SetBoxIndex(HWND box, int index) {
    return static_cast<int>(SendMessageA(box, CB_SETCURSEL, static_cast<WPARAM>(index), 0));
}

LPARAM Korvel_GetItemData(HWND box, int index) {
    if (index == -1) index = static_cast<int>(SendMessageA(box, CB_GETCURSEL, 0, 0));
    // CB_GETCURSEL answers -1 when nothing is selected, so this check also covers an empty
    // selection.
    if (index < 0) return -1;
    return SendMessageA(box, CB_GETITEMDATA, static_cast<WPARAM>(index), 0);
}

int Korvel_ListView_CreateColumns(HWND list, int first, const char* columns) {
    if (list == nullptr || columns == nullptr) return 0;
    const char* cursor = columns;
    int column = first;
    char spec[300];
    // From first 2, "Date|68\tTime|72" makes columns 2 and 3 and the answer is 2, the number of
    // columns inserted. At most 64 are made in one call.
    while (column - first < 64 && NextToken(&cursor, '\t', spec, sizeof spec)) {
        char name[260];
        char width[40];
        SplitAtFirst(spec, '|', name, sizeof name, width, sizeof width);
        RECT units = {0, 0, ToLong(width), 0};
        // MapDialogRect scales the right edge by the parent dialog's font: with a horizontal base
        // unit of 8, a width of 68 becomes 68 * 8 / 4 = 136 pixels.
        MapDialogRect(GetParent(list), &units);
        LVCOLUMNA entry;
        ZeroMemory(&entry, sizeof entry);
        entry.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
        entry.pszText = name;
        entry.cx = units.right > 0 ? units.right : ToLong(width);
        entry.iSubItem = column;
        if (SendMessageA(list, LVM_INSERTCOLUMNA, static_cast<WPARAM>(column), reinterpret_cast<LPARAM>(&entry)) < 0)
            break;
        ++column;
    }
    return column - first;
}

int Korvel_ListView_InsertItem(HWND list, int row, const char* text, int image, LPARAM data) {
    LVITEMA item;
    ZeroMemory(&item, sizeof item);
    // Image 0 leaves LVIF_IMAGE out of the mask, so the control does not read iImage.
    item.mask = LVIF_TEXT | LVIF_PARAM | (image != 0 ? LVIF_IMAGE : 0);
    item.iItem = row;
    item.pszText = const_cast<char*>(text != nullptr ? text : "");
    item.iImage = image;
    item.lParam = data;
    return static_cast<int>(SendMessageA(list, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item)));
}

int Korvel_ListView_SetItemText(HWND list, int row, int column, const char* text) {
    LVITEMA item;
    ZeroMemory(&item, sizeof item);
    item.iSubItem = column;
    item.pszText = const_cast<char*>(text != nullptr ? text : "");
    // LVM_SETITEMTEXT takes the row from the message's first parameter and needs no mask.
    return static_cast<int>(SendMessageA(list, LVM_SETITEMTEXTA, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item)));
}

}  // extern "C"

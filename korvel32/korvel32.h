// The maker's helper library of the configurator: registry values, translated
// dialogs and strings, language choice, pickers, message boxes, combo box and
// list view helpers, service states and the About box. The configurator
// imports it by name from korvel32.dll.
#pragma once

#include <windows.h>

#include <cstdint>

#ifdef KORVEL32_BUILD
#define KORVEL_API __declspec(dllexport)
#else
#define KORVEL_API __declspec(dllimport)
#endif

// What Korvel_Message_Box shows: the string resource stringId of instance,
// translated for module, its "%s" filled from the inserts in order.
struct KORVEL_MESSAGE_BOX {
    HINSTANCE instance;
    int32_t version;       // 1
    int32_t stringId;
    const char* module;
    const char* insert[3];
    int32_t reserved1[2];
    int32_t ownActiveWindow;  // 1: owned by the calling thread's active window
    char reserved2[436 - 40];
};
static_assert(sizeof(KORVEL_MESSAGE_BOX) == 436, "the block has a fixed size");

// What Korvel_ExtendedFileNameDialog shows. Filter and title come from string
// resources of instance (ids) unless a text is given.
struct KORVEL_PICKER {
    int32_t size;  // 64
    HINSTANCE instance;
    int32_t filterId;  // "Name (*.x)|*.x|", translated
    const char* filterText;
    int32_t titleId;
    const char* titleText;
    HKEY hive;                // reserved for a remembered directory; not used
    const char* keyPath;
    int32_t reserved1[3];
    int32_t mode;             // 1 the file must exist, 2 any name in an existing directory
    const char* module;
    int32_t reserved2[3];
};
static_assert(sizeof(KORVEL_PICKER) == 64, "the block has a fixed size");

// The translation assistant's state; zeroed by the caller.
struct KORVEL_ASSISTANCE {
    int32_t open;
    char reserved[676 - 4];
};
static_assert(sizeof(KORVEL_ASSISTANCE) == 676, "the block has a fixed size");

extern "C" {

// Numbers are stored as decimal text in string values, the form the service
// reads. A missing or unreadable value gives the default.
KORVEL_API int32_t Korvel_ReadLongFromHKLM(const char* root, const char* key, const char* value,
                                           int32_t defaultValue);
KORVEL_API void Korvel_ReadStringFromHKLM(const char* root, const char* key, const char* value,
                                          const char* defaultText, char* out, int capacity);
// 0 done, else the Windows error.
KORVEL_API int32_t Korvel_WriteLongToHKLM(const char* root, const char* key, const char* value,
                                          int32_t number);
KORVEL_API int32_t Korvel_WriteStringToHKLM(const char* root, const char* key, const char* value,
                                            const char* text);
// flags: 0 (no others are defined).
KORVEL_API int32_t Korvel_ReadLongFromRegistry(HKEY hive, const char* root, int flags,
                                               const char* key, const char* value,
                                               int32_t defaultValue);
KORVEL_API int32_t Korvel_WriteLongToRegistry(HKEY hive, const char* root, int flags,
                                              const char* key, const char* value, int32_t number);

// Translation: the dialogs and strings are written in the resource language
// (49); other languages come from "korvel-NNN.txt" in the directory given,
// section [MODULE], lines "source=translation" with backslash escapes.
// flags: 0 (no others are defined).
KORVEL_API void Quvo_UseKorvelStandard(const char* directory, int32_t language);
KORVEL_API void Quvo_TranslateDialog(HWND window, const char* module, int flags);
KORVEL_API void Quvo_TranslateString(const char* module, int flags, char* text, int capacity);
// The assistant appends the texts that had no translation so far to the
// table, each standing for itself, for a translator to edit.
KORVEL_API int Quvo_OpenAssistance(KORVEL_ASSISTANCE* block);
KORVEL_API int Quvo_PerformAssistance(KORVEL_ASSISTANCE* block, HINSTANCE instance,
                                      const char* module);
KORVEL_API void Quvo_CloseAssistance(KORVEL_ASSISTANCE* block);

// A modal choice among the languages of the zero-ended list; the current one
// when the choice is cancelled. ownNames: 1 shows each name in its own language.
KORVEL_API int32_t Korvel_SelectLanguage(HWND owner, const int32_t* languages, int32_t current,
                                         int ownNames);

// The service's state (1 stopped .. 7 paused), 0 when it cannot be asked.
KORVEL_API int32_t Korvel_GetServiceStatus(const char* serviceName);
// Its state as a translated text; a blank text only for a blank name or a
// missing buffer. flags: 0 (no others are defined). Answers the state.
KORVEL_API int32_t Korvel_GetServiceStatusText(const char* serviceName, char* out, int capacity,
                                               int flags);

// The button pressed (IDOK, IDYES, ...); 0 when the box could not be shown.
KORVEL_API int Korvel_Message_Box(const KORVEL_MESSAGE_BOX* block);
// Nonzero when a path was chosen into path (which also gives the start).
KORVEL_API int Korvel_ExtendedFileNameDialog(char* path, int capacity, const KORVEL_PICKER* block);
// 1 when a directory was chosen into path. owner and flags may be 0.
KORVEL_API int Korvel_DirectoryDialog(char* path, int capacity, const char* title, HWND owner,
                                      int flags);

KORVEL_API int GetWmCommandId(WPARAM first, LPARAM second);
KORVEL_API int GetWmCommandNotif(WPARAM first, LPARAM second);

// Combo boxes. position -1 appends (a sorted box sorts); select 1 selects
// the new item. Answers the item's index, negative on failure.
KORVEL_API int Korvel_AddBoxEntry(HWND box, const char* text, LPARAM data, int position, int select);
KORVEL_API int Korvel_GetBoxIndexByItemData(HWND box, LPARAM data);
KORVEL_API int Korvel_SetBoxIndex(HWND box, int index);
// index -1 is the selection; -1 when there is no such item.
KORVEL_API LPARAM Korvel_GetItemData(HWND box, int index);

// List view columns from "Name|width\tName|width...", widths in dialog
// units of the list's parent, starting at column first.
KORVEL_API int Korvel_ListView_CreateColumns(HWND list, int first, const char* columns);
// Answers the row's index, -1 on failure.
KORVEL_API int Korvel_ListView_InsertItem(HWND list, int row, const char* text, int image,
                                          LPARAM data);
KORVEL_API int Korvel_ListView_SetItemText(HWND list, int row, int column, const char* text);

// The module's fixed file version by pattern (major, minor, build, private);
// "" and 0 without a version resource. resourceId: 1.
KORVEL_API int Korvel_GetResourceFileVersion(HINSTANCE instance, int resourceId, char* out,
                                             int capacity, const char* pattern);

}  // extern "C"

// A modal About box.
class KORVEL_API KORVEL_ABOUT {
public:
    KORVEL_ABOUT();
    ~KORVEL_ABOUT();
    KORVEL_ABOUT(const KORVEL_ABOUT&) = delete;
    KORVEL_ABOUT& operator=(const KORVEL_ABOUT&) = delete;

    // iconId: the icon resource of instance shown in the box (the
    // application icon when instance has none by that id).
    int Init(HINSTANCE instance, int iconId, const char* title, const char* version);
    // Names separated by TAB.
    int AddModules(const char* names);
    int AddThirdPartyRights(const char* names);
    int SetFreeware(const char* text);
    // The button pressed, 0 when the box could not be shown.
    int ShowDialog(HWND parent);

private:
    HINSTANCE instance_ = nullptr;
    int iconId_ = 0;
    char text_[2000];
    char title_[200];
};

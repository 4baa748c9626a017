/*
 * Reads, writes and deletes text values in the Windows registry and finds the program's own
 * directory. Writing, testing and deleting join root and key into one path on the stack, while
 * reads go through ReadRegistryString, with numbers carried as decimal text. After a write or a
 * deletion reaches the registry, the settings copy is marked stale.
 */
#include "engine/settings.h"

#include "engine/service_names.h"
#include "engine/settings_copy.h"
#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/strings.h"

namespace {

constexpr int kKeyPathCapacity = 1000;

// The same path every registry function of the system builds.
void KeyPath(const char* root, const char* key, char* out) {
    JoinRegistryPath(root, key, out, kKeyPathCapacity);
}

}  // namespace

void WriteRegistryText(HKEY hive, const char* root, const char* key, const char* valueName,
                       const char* text) {
    char path[kKeyPathCapacity];
    KeyPath(root, key, path);
    HKEY handle = nullptr;
    if (RegCreateKeyExA(hive, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                        &handle, nullptr) != ERROR_SUCCESS) {
        return;
    }
    // A null text is stored as an empty value.
    const char* data = text != nullptr ? text : "";
    // The size of a REG_SZ value counts the terminator: "abc" is stored as 4 bytes.
    RegSetValueExA(handle, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                   static_cast<DWORD>(lstrlenA(data) + 1));
    RegCloseKey(handle);
    MarkSettingsCopyStale();
}

int32_t ReadRegistryLong(HKEY hive, const char* root, const char* key, const char* valueName,
                         int32_t fallback) {
    // The longest int32_t text, "-2147483648", takes 11 characters and a terminator.
    char fallbackText[20];
    IntToString(fallback, fallbackText, sizeof fallbackText);
    char text[20];
    ReadRegistryString(hive, root, key, valueName, fallbackText, text, sizeof text);
    return ToLong(text);
}

// Answers 1 only when the key opens for reading, so a key that denies access counts as absent too.
int RegistryKeyExists(HKEY hive, const char* root, const char* key) {
    char path[kKeyPathCapacity];
    KeyPath(root, key, path);
    HKEY handle = nullptr;
    if (RegOpenKeyExA(hive, path, 0, KEY_READ, &handle) != ERROR_SUCCESS) return 0;
    RegCloseKey(handle);
    return 1;
}

void DeleteRegistryKey(HKEY hive, const char* root, const char* key) {
    char path[kKeyPathCapacity];
    KeyPath(root, key, path);
    // RegDeleteKeyA refuses a key that still has subkeys.
    RegDeleteKeyA(hive, path);
    MarkSettingsCopyStale();
}

// Answers the Windows error code of the step that decided, 0 on success; when the key does not
// open, nothing has changed and the copy is not marked.
int32_t DeleteRegistryValue(HKEY hive, const char* root, const char* key, const char* valueName) {
    char path[kKeyPathCapacity];
    KeyPath(root, key, path);
    HKEY handle = nullptr;
    LONG opened = RegOpenKeyExA(hive, path, 0, KEY_ALL_ACCESS, &handle);
    if (opened != ERROR_SUCCESS) return static_cast<int32_t>(opened);
    LONG deleted = RegDeleteValueA(handle, valueName);
    RegCloseKey(handle);
    MarkSettingsCopyStale();
    return static_cast<int32_t>(deleted);
}

int32_t ReadServiceSetting(const char* valueName, int32_t fallback) {
    return ReadRegistryLong(HKEY_LOCAL_MACHINE, GetRegistryRoot(), "Settings", valueName, fallback);
}

void GetProgramPath(char* out, int capacity) {
    if (out == nullptr || capacity < 1) return;
    DWORD n = GetModuleFileNameA(nullptr, out, static_cast<DWORD>(capacity));
    // A path that does not fit answers the capacity itself: with capacity 10, 9 characters are
    // kept and 10 give an empty text.
    if (n == 0 || n >= static_cast<DWORD>(capacity)) out[0] = '\0';
}

void GetTaskPoolDirectory(char* out, int capacity) {
    ReadRegistryString(HKEY_LOCAL_MACHINE, GetRegistryRoot(), "Start", "TaskPoolDirectory", "", out,
                       capacity);
    // A configured directory wins; otherwise the program path loses its file name.
    if (!IsBlank(out)) return;
    GetProgramPath(out, capacity);
    CutLastComponent(out);
}

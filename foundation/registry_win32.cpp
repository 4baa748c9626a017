/*
 * Reads one string value and copies it into the caller's buffer only after the query has
 * succeeded, so that the default written first survives a missing key, a value that is too long or
 * a failed allocation.
 */
#include <memory>
#include <new>

#include "foundation/registry.h"
#include "foundation/strings.h"

void ReadRegistryString(HKEY hive, const char* keyPath, const char* subKey, const char* valueName,
                        const char* defaultText, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return;
    // out may serve as its own default and is then left alone.
    if (defaultText != out) CopyBounded(out, defaultText, capacity);
    char path[1000];
    JoinRegistryPath(keyPath, subKey, path, sizeof path);
    HKEY key;
    if (RegOpenKeyExA(hive, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return;
    // Read aside: a value that does not fit leaves the buffer undefined.
    std::unique_ptr<char[]> data(new (std::nothrow) char[capacity]);
    DWORD size = static_cast<DWORD>(capacity);
    LONG status = data ? RegQueryValueExA(key, valueName, nullptr, nullptr,
                                          reinterpret_cast<BYTE*>(data.get()), &size)
                       : ERROR_OUTOFMEMORY;
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return;
    // The registry may hold a string without its terminator. With a capacity of 8, seven bare
    // characters get one at data[7]; eight leave no room for it and the default stays.
    if (size > 0 && data[size - 1] == '\0') {
        CopyBounded(out, data.get(), capacity);
    } else if (size < static_cast<DWORD>(capacity)) {
        data[size] = '\0';
        CopyBounded(out, data.get(), capacity);
    }
}

void ReadSettingString(const char* subKey, const char* valueName, const char* defaultText, char* out,
                       int capacity) {
    ReadRegistryString(HKEY_LOCAL_MACHINE, GetRegistryRoot(), subKey, valueName, defaultText, out,
                       capacity);
}

/*
 * Stores and fetches registry values as text, numbers included: a long is turned into digits
 * before it is written as REG_SZ and parsed back after it is read. The HKLM functions fix the hive
 * and otherwise share the general code, and the writers meet in one helper. Writers return the
 * Windows status, 0 for success.
 */
#include "foundation/registry.h"
#include "foundation/strings.h"
#include "korvel32/korvel32.h"

namespace {

int32_t WriteText(HKEY hive, const char* root, const char* key, const char* value, const char* text) {
    char path[1000];
    JoinRegistryPath(root, key, path, sizeof path);
    HKEY handle;
    // This call opens the key if it exists and creates it otherwise, so a first write needs no
    // separate setup.
    LONG status = RegCreateKeyExA(hive, path, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE,
                                  nullptr, &handle, nullptr);
    if (status != ERROR_SUCCESS) return status;
    const char* data = text != nullptr ? text : "";
    // The size of REG_SZ data includes the NUL: "42" goes in as 3 bytes, and a null text as the
    // single byte of "".
    status = RegSetValueExA(handle, value, 0, REG_SZ, reinterpret_cast<const BYTE*>(data),
                            static_cast<DWORD>(lstrlenA(data) + 1));
    RegCloseKey(handle);
    return status;
}

}  // namespace

extern "C" {

int32_t Korvel_ReadLongFromRegistry(HKEY hive, const char* root, int, const char* key,
                                    const char* value, int32_t defaultValue) {
    // The default goes in as text so that a missing value reads back as it.
    char text[20];
    IntToString(defaultValue, text, sizeof text);
    // The same buffer serves as default and as output, so ReadRegistryString must keep accepting
    // that overlap.
    ReadRegistryString(hive, root, key, value, text, text, sizeof text);
    return ToLong(text);
}

int32_t Korvel_WriteLongToRegistry(HKEY hive, const char* root, int, const char* key,
                                   const char* value, int32_t number) {
    // The longest value, "-2147483648", takes 11 characters and a NUL.
    char text[20];
    IntToString(number, text, sizeof text);
    return WriteText(hive, root, key, value, text);
}

int32_t Korvel_ReadLongFromHKLM(const char* root, const char* key, const char* value,
                                int32_t defaultValue) {
    return Korvel_ReadLongFromRegistry(HKEY_LOCAL_MACHINE, root, 0, key, value, defaultValue);
}

void Korvel_ReadStringFromHKLM(const char* root, const char* key, const char* value,
                               const char* defaultText, char* out, int capacity) {
    ReadRegistryString(HKEY_LOCAL_MACHINE, root, key, value, defaultText, out, capacity);
}

int32_t Korvel_WriteLongToHKLM(const char* root, const char* key, const char* value, int32_t number) {
    return Korvel_WriteLongToRegistry(HKEY_LOCAL_MACHINE, root, 0, key, value, number);
}

int32_t Korvel_WriteStringToHKLM(const char* root, const char* key, const char* value,
                                 const char* text) {
    return WriteText(HKEY_LOCAL_MACHINE, root, key, value, text);
}

}  // extern "C"

/*
 * Asks Windows for error texts, file types, the environment, the computer's name and the program's
 * own settings and version, and writes the answers into bounded buffers of the caller. OwnPath
 * supplies the path from which the settings file and the version resource are found. Apart from
 * GetSystemErrorText the queries return nothing, so a caller can tell a failure only from the
 * text.
 */
#include <windows.h>

#include <cstring>
#include <memory>
#include <new>

#include "foundation/paths.h"
#include "foundation/registry.h"
#include "foundation/strings.h"
#include "foundation/system_info.h"

namespace {

bool OwnPath(char* path, DWORD capacity) {
    DWORD n = GetModuleFileNameA(nullptr, path, capacity);
    // A path that does not fit is cut and reported with n equal to capacity, so that case counts
    // as a failure too.
    if (n == 0 || n >= capacity) {
        path[0] = '\0';
        return false;
    }
    return true;
}

}  // namespace

int GetSystemErrorText(uint32_t code, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return 0;
    out[0] = '\0';
    // Read whole and then cut: into a buffer too small the system gives no
    // text at all, and a report would lose the cause of the failure.
    char* text = nullptr;
    // With ALLOCATE_BUFFER the system expects the address of a pointer in place of a buffer, hence
    // the cast, and the text must go back through LocalFree. IGNORE_INSERTS leaves placeholders
    // such as %1 alone, as no arguments are passed for them.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                 FORMAT_MESSAGE_ALLOCATE_BUFFER,
                             nullptr, code, MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT),
                             reinterpret_cast<char*>(&text), 0, nullptr);
    if (n == 0 || text == nullptr) return 0;
    CopyBounded(out, text, capacity);
    LocalFree(text);
    // Counts what is left after the cut, which can be less than n.
    return static_cast<int>(strlen(out));
}

void ReadOemSetting(const char* key, const char* defaultText, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return;
    char path[512];
    OwnPath(path, sizeof path);
    CutExtension(path);
    AppendBounded(path, ".oem", sizeof path);
    // Windows itself falls back to the default when the file, the section or the key is missing.
    GetPrivateProfileStringA("OEM", key, defaultText != nullptr ? defaultText : "", out,
                             static_cast<DWORD>(capacity), path);
}

void GetMimeTypeForFile(const char* path, char* out, int capacity) {
    const char* fallback = "application/octet-stream";
    const char* dot = path != nullptr ? strrchr(path, '.') : nullptr;
    if (dot == nullptr) {
        CopyBounded(out, fallback, capacity);
        return;
    }
    // The key below HKEY_CLASSES_ROOT is named by the extension with its dot, so "x.txt" looks up
    // ".txt".
    ReadRegistryString(HKEY_CLASSES_ROOT, dot, nullptr, "Content Type", fallback, out, capacity);
}

void ListEnvironmentNames(char* out, int capacity) {
    char* block = GetEnvironmentStringsA();
    ListEnvironmentNamesFromBlock(block, out, capacity);
    // The block belongs to this function and may be released only after the names have been
    // written.
    if (block != nullptr) FreeEnvironmentStringsA(block);
}

void GetOwnFileVersion(char* out, int capacity, const char* format) {
    if (out == nullptr || capacity < 1) return;
    out[0] = '\0';
    char path[512];
    if (!OwnPath(path, sizeof path)) return;
    DWORD ignored = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return;
    std::unique_ptr<char[]> data(new (std::nothrow) char[size]);
    if (!data || !GetFileVersionInfoA(path, 0, size, data.get())) return;
    void* fixed = nullptr;
    UINT length = 0;
    // The path "\" selects the fixed part of the resource. fixed points into data, which therefore
    // has to live until the text is formatted.
    if (!VerQueryValueA(data.get(), "\\", &fixed, &length) || length != sizeof(VS_FIXEDFILEINFO)) return;
    const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    // Each 32-bit half holds two numbers, the high word first: 0x00010002 gives 1 and 2. A
    // caller's format may use fewer than the four ints, but must take them as ints in this order.
    FormatBounded(out, capacity, IsBlank(format) ? "%d.%d.%d.%d" : format,
                  static_cast<int>(HIWORD(info->dwFileVersionMS)), static_cast<int>(LOWORD(info->dwFileVersionMS)),
                  static_cast<int>(HIWORD(info->dwFileVersionLS)), static_cast<int>(LOWORD(info->dwFileVersionLS)));
}

void GetLocalComputerName(char* out, int capacity) {
    if (out == nullptr || capacity < 1) return;
    DWORD size = static_cast<DWORD>(capacity);
    if (!GetComputerNameA(out, &size)) out[0] = '\0';
}

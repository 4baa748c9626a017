/*
 * Reads a module's version from its file on disk: the handle gives the path, the path the version
 * resource, and that the four numbers. The exported function does this for the library's own
 * instance, which must have been set before.
 */
#include <windows.h>

#include <cstdlib>
#include <memory>

#include "foundation/strings.h"
#include "netlib/library_state.h"
#include "netlib/netvane.h"

namespace {

constexpr DWORD kModulePath = 256;

struct FreeDeleter {
    void operator()(void* p) const { free(p); }
};

}  // namespace

void GetModuleVersionText(HMODULE module, char* text, int32_t capacity) {
    if (text == nullptr || capacity <= 0) return;
    // Set first, so that each early return below leaves an empty text.
    text[0] = '\0';
    char path[kModulePath + 1];
    DWORD length = GetModuleFileNameA(module, path, kModulePath);
    // A path that was cut comes back with the full buffer size as its length, so only paths up to
    // 255 characters pass.
    if (length == 0 || length >= kModulePath) return;
    path[length] = '\0';
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return;
    std::unique_ptr<void, FreeDeleter> data(malloc(size));
    if (!data || !GetFileVersionInfoA(path, 0, size, data.get())) return;
    VS_FIXEDFILEINFO* info = nullptr;
    UINT infoLength = 0;
    // The result points into the block that data owns, which must stay alive until the numbers are
    // formatted.
    if (!VerQueryValueA(data.get(), "\\", reinterpret_cast<void**>(&info), &infoLength)) return;
    if (info == nullptr || infoLength != sizeof(VS_FIXEDFILEINFO)) return;
    // Each 32-bit half packs two numbers: 0x00020003 prints as 2.3.
    FormatBounded(text, capacity, "%d.%d.%d.%d", HIWORD(info->dwFileVersionMS),
                  LOWORD(info->dwFileVersionMS), HIWORD(info->dwFileVersionLS),
                  LOWORD(info->dwFileVersionLS));
}

extern "C" void NETVANE_API Netvane_GetVersion(char* text, int32_t capacity) {
    GetModuleVersionText(LibraryInstance(), text, capacity);
}

#include <windows.h>

#include "foundation/catalogue.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/strings.h"

namespace {

// The catalogue file of the current language: beside the program, else in
// "common" beside the program's directory (used without a further test).
void CatalogPath(char* path, int capacity) {
    char name[32];
    CatalogFileName(GetCatalogLanguage(), name, sizeof name);
    char dir[512];
    DWORD n = GetModuleFileNameA(nullptr, dir, sizeof dir);
    if (n == 0 || n >= sizeof dir) dir[0] = '\0';
    CutLastComponent(dir);
    JoinPath(path, dir, name, nullptr, capacity);
    if (PathExists(path)) return;
    CutLastComponent(dir);
    AppendBounded(dir, "\\common", sizeof dir);
    JoinPath(path, dir, name, nullptr, capacity);
}

}  // namespace

void GetCatalogMessage(char* out, int capacity, const char* section, const char* key,
                       const char* insert1, const char* insert2, const char* insert3,
                       const char* insert4) {
    if (out == nullptr || capacity < 1) return;
    if (IsBlank(key)) {
        out[0] = '\0';
        return;
    }
    char path[512];
    CatalogPath(path, sizeof path);
    GetPrivateProfileStringA(section != nullptr ? section : "", key, key, out,
                             static_cast<DWORD>(capacity), path);
    FinishCatalogText(out, capacity, insert1, insert2, insert3, insert4);
}

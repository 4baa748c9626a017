/*
 * Formats the version number of a module's file and builds the text of an about box. Init writes
 * the opening lines and the title; the adding methods then append to the same bounded text in the
 * order they are called, and ShowDialog displays the result in a message box. Their fixed headings
 * and the default freeware line pass through the translation table first.
 */
#include <memory>
#include <new>

#include "foundation/strings.h"
#include "korvel32/korvel32.h"

extern "C" int Korvel_GetResourceFileVersion(HINSTANCE instance, int, char* out, int capacity,
                                             const char* pattern) {
    if (out == nullptr || capacity < 1) return 0;
    out[0] = '\0';
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(instance, path, sizeof path);
    // GetModuleFileNameA answers with the buffer size when the path did not fit, so a length that
    // reaches it means a cut path.
    if (length == 0 || length >= sizeof path) return 0;
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(path, &ignored);
    if (size == 0) return 0;
    std::unique_ptr<char[]> data(new (std::nothrow) char[size]);
    if (!data || !GetFileVersionInfoA(path, 0, size, data.get())) return 0;
    void* fixed = nullptr;
    UINT fixedLength = 0;
    // "\\" asks for the root block with the fixed version numbers. The pointer received leads into
    // data, which must stay alive until the numbers are formatted.
    if (!VerQueryValueA(data.get(), "\\", &fixed, &fixedLength) || fixedLength != sizeof(VS_FIXEDFILEINFO))
        return 0;
    const VS_FIXEDFILEINFO* info = static_cast<const VS_FIXEDFILEINFO*>(fixed);
    return FormatBounded(out, capacity, IsBlank(pattern) ? "%d.%d.%d.%d" : pattern,
                         static_cast<int>(HIWORD(info->dwFileVersionMS)),
                         static_cast<int>(LOWORD(info->dwFileVersionMS)),
                         static_cast<int>(HIWORD(info->dwFileVersionLS)),
                         static_cast<int>(LOWORD(info->dwFileVersionLS)));
}

// Empties both strings, so that appending and showing find terminated text even without Init.
KORVEL_ABOUT::KORVEL_ABOUT() {
    text_[0] = '\0';
    title_[0] = '\0';
}

KORVEL_ABOUT::~KORVEL_ABOUT() = default;

// Starts the text afresh, so whatever was added earlier is lost; call it before the adding
// methods.
int KORVEL_ABOUT::Init(HINSTANCE instance, int iconId, const char* title, const char* version) {
    instance_ = instance;
    iconId_ = iconId;
    CopyBounded(title_, title, sizeof title_);
    FormatBounded(text_, sizeof text_, "%s\nVersion %s\n", title != nullptr ? title : "",
                  version != nullptr ? version : "");
    return 1;
}

namespace {

void AppendList(char* text, int capacity, const char* heading, const char* names) {
    char line[600];
    CopyBounded(line, names, sizeof line);
    // The names arrive parted by tabs: "a\tb" is shown as "a, b".
    ReplaceAll(line, sizeof line, "\t", ", ", 0);
    AppendBounded(text, "\n", capacity);
    AppendBounded(text, heading, capacity);
    AppendBounded(text, line, capacity);
    AppendBounded(text, "\n", capacity);
}

}  // namespace

int KORVEL_ABOUT::AddModules(const char* names) {
    if (IsBlank(names)) return 0;
    // The heading is an array with spare room because the translation overwrites it in place and
    // may be longer.
    char heading[100] = "Module: ";
    Quvo_TranslateString("KORVEL", 0, heading, sizeof heading);
    AppendList(text_, sizeof text_, heading, names);
    return 1;
}

int KORVEL_ABOUT::AddThirdPartyRights(const char* names) {
    if (IsBlank(names)) return 0;
    char heading[100] = "Rechte Dritter: ";
    Quvo_TranslateString("KORVEL", 0, heading, sizeof heading);
    AppendList(text_, sizeof text_, heading, names);
    return 1;
}

int KORVEL_ABOUT::SetFreeware(const char* text) {
    char line[300] = "Freeware";
    // A blank text keeps the default word; a caller's own text replaces it and is looked up for
    // translation as well.
    if (!IsBlank(text)) CopyBounded(line, text, sizeof line);
    Quvo_TranslateString("KORVEL", 0, line, sizeof line);
    AppendBounded(text_, "\n", sizeof text_);
    AppendBounded(text_, line, sizeof text_);
    return 1;
}

int KORVEL_ABOUT::ShowDialog(HWND parent) {
    MSGBOXPARAMSA box;
    ZeroMemory(&box, sizeof box);
    box.cbSize = sizeof box;
    box.hwndOwner = parent;
    box.lpszText = text_;
    box.lpszCaption = title_;
    box.dwStyle = MB_OK;
    // The resource is looked up beforehand so that the box asks for its own icon only if the
    // module has it; otherwise the stock information icon is shown.
    if (instance_ != nullptr && iconId_ != 0 && FindResourceA(instance_, MAKEINTRESOURCEA(iconId_), RT_GROUP_ICON)) {
        box.hInstance = instance_;
        box.lpszIcon = MAKEINTRESOURCEA(iconId_);
        box.dwStyle |= MB_USERICON;
    } else {
        box.dwStyle |= MB_ICONINFORMATION;
    }
    return MessageBoxIndirectA(&box);
}

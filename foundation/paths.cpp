#include "foundation/paths.h"

#include <cstring>

#include "foundation/strings.h"
#include "foundation/text_span.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// A piece of a path that does not fit its target is answered as "": a
// shorter path would name another file.
void CopyWholeOrEmpty(char* out, const char* source, size_t length, int capacity) {
    if (out == nullptr || capacity < 1) return;
    if (length + 1 > static_cast<size_t>(capacity)) length = 0;
    CopySpanBounded(out, source, static_cast<int>(length), capacity);
}

const char* LastDot(const char* path) { return path != nullptr ? strrchr(path, '.') : nullptr; }

}  // namespace

void CutLastComponent(char* path) {
    if (path == nullptr) return;
    for (size_t i = strlen(path); i > 0; --i) {
        char& c = path[i - 1];
        if (c == ':') return;
        if (!IsSeparator(c)) {
            c = '\0';
            continue;
        }
        // The root of a drive or of the current drive stays a root.
        if (i - 1 != 0 && path[i - 2] != ':') c = '\0';
        return;
    }
}

void CutExtension(char* text) {
    char* dot = text != nullptr ? strrchr(text, '.') : nullptr;
    if (dot != nullptr) *dot = '\0';
}

void KeepFileName(char* path) {
    if (path == nullptr) return;
    const char* name = path;
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == ':' || IsSeparator(*p)) name = p + 1;
    }
    memmove(path, name, strlen(name) + 1);
}

void StripTrailingSlashes(char* path) {
    if (IsBlank(path)) return;
    size_t length = strlen(path);
    while (length > 0 && IsSeparator(path[length - 1])) path[--length] = '\0';
}

void GetExtension(const char* path, char* out, int capacity) {
    const char* dot = LastDot(path);
    if (dot == nullptr) {
        CopyBounded(out, "", capacity);
        return;
    }
    CopyWholeOrEmpty(out, dot + 1, strlen(dot + 1), capacity);
}

void SplitExtension(const char* path, char* base, int baseCapacity, char* ext, int extCapacity) {
    if (path == nullptr) path = "";
    const char* dot = IsBlank(path) ? nullptr : LastDot(path);
    size_t baseLength = dot != nullptr ? static_cast<size_t>(dot - path) : strlen(path);
    const char* extension = dot != nullptr ? dot + 1 : "";
    // Either output may be the path's own buffer; copy first the part that
    // the other copy would overwrite.
    if (ext == path) {
        CopyWholeOrEmpty(base, path, baseLength, baseCapacity);
        CopyWholeOrEmpty(ext, extension, strlen(extension), extCapacity);
        return;
    }
    CopyWholeOrEmpty(ext, extension, strlen(extension), extCapacity);
    CopyWholeOrEmpty(base, path, baseLength, baseCapacity);
}

int CompareExtension(const char* path, const char* ext) {
    // Compared where it stands, so no extension is cut before the comparison.
    const char* dot = LastDot(path);
    return CompareNoCase(dot != nullptr ? dot + 1 : "", ext);
}

int ExtensionInList(const char* path, const char* list) {
    const char* dot = LastDot(path);
    const char* extension = dot != nullptr ? dot + 1 : "";
    const size_t length = strlen(extension);
    const char* cursor = list;
    TEXT_SPAN entry;
    while (NextFieldSpan(&cursor, ';', &entry)) {
        // Compared where it stands, so a long entry is never cut to a
        // shorter one that happens to match.
        if (static_cast<size_t>(entry.length) == length &&
            EqualNoCaseSpan(entry.start, extension, entry.length))
            return 1;
    }
    return 0;
}

int IsPlainFileName(const char* text) {
    if (text == nullptr) return 1;
    return strpbrk(text, ":\\/") == nullptr ? 1 : 0;
}

int IsAbsolutePath(const char* path) {
    if (path == nullptr) return 0;
    return IsSeparator(path[0]) || strchr(path, ':') != nullptr ? 1 : 0;
}

int IsTopLevelPath(const char* path) {
    if (path == nullptr || strlen(path) <= 2) return 1;
    if (path[0] == '\\' && path[1] == '\\') {
        const char* server = path + 2;
        const char* share = strchr(server, '\\');
        if (share == nullptr) return 1;
        return strchr(share + 1, '\\') == nullptr ? 1 : 0;
    }
    if (path[1] != ':' || !IsSeparator(path[2])) return 0;
    return strpbrk(path + 3, "\\/") == nullptr ? 1 : 0;
}

void JoinPath(char* out, const char* directory, const char* name, const char* extension,
              int capacity) {
    if (out == nullptr || capacity < 1) return;
    // An empty directory adds nothing: a lone '\' would turn a relative name
    // into one at the root of the drive.
    if (directory != nullptr && directory[0] == '\0') directory = nullptr;
    if (extension != nullptr && extension[0] == '.') ++extension;
    size_t given = (directory ? strlen(directory) : 0) + (name ? strlen(name) : 0) +
                   (extension ? strlen(extension) : 0);
    // Built aside first, as the directory or name may be out itself.
    if (given > 997) {
        CopyBounded(out, "", capacity);
        return;
    }
    char work[1000];
    work[0] = '\0';
    if (directory != nullptr) {
        AppendBounded(work, directory, sizeof work);
        if (!IsSeparator(directory[strlen(directory) - 1])) AppendBounded(work, "\\", sizeof work);
    }
    AppendBounded(work, name, sizeof work);
    if (extension != nullptr) {
        size_t length = strlen(work);
        if (length == 0 || work[length - 1] != '.') AppendBounded(work, ".", sizeof work);
        AppendBounded(work, extension, sizeof work);
    }
    CopyWholeOrEmpty(out, work, strlen(work), capacity);
}

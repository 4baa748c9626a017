/*
 * Builds the search pattern and the relative names of a directory walk, measuring all parts before
 * the first is written.
 */
#include "foundation/walk_paths.h"

#include <cstring>

#include "foundation/strings.h"

int JoinAllOrNothing(char* out, int capacity, const char* const parts[], int count) {
    if (out == nullptr || capacity < 1) return 0;
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        if (parts[i] != nullptr) total += strlen(parts[i]);
    }
    // Cleared before the length test, so a refusal leaves "" and the appends start from an empty
    // text. No part may therefore lie inside out.
    out[0] = '\0';
    if (total > static_cast<size_t>(capacity - 1)) return 0;
    for (int i = 0; i < count; ++i) AppendBounded(out, parts[i], capacity);
    return 1;
}

int WalkSearchPattern(char* out, int capacity, const char* root, const char* subdir) {
    if (subdir != nullptr) {
        const char* parts[] = {root, "\\", subdir, "\\*.*"};
        return JoinAllOrNothing(out, capacity, parts, 4);
    }
    // Without a subdir its backslash goes too, so "C:\r" gives "C:\r\*.*" with no doubled
    // separator.
    const char* parts[] = {root, "\\*.*"};
    return JoinAllOrNothing(out, capacity, parts, 2);
}

int WalkRelativePath(char* out, int capacity, const char* subdir, const char* name) {
    if (subdir != nullptr) {
        const char* parts[] = {subdir, "\\", name};
        return JoinAllOrNothing(out, capacity, parts, 3);
    }
    const char* parts[] = {name};
    return JoinAllOrNothing(out, capacity, parts, 1);
}

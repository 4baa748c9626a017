/*
 * Turns a file name into its new name from a pair of wildcard patterns: a trailing "*.*" is
 * shortened first, then the text under the old pattern's stars is put into the new pattern.
 */
#include "actions/rename_pattern.h"

#include <cstring>

void CutRenamePattern(char* pattern) {
    size_t length = strlen(pattern);
    // From "x*.*", length 4, the end is written at index 2 and leaves "x*".
    if (length >= 4 && strcmp(pattern + length - 3, "*.*") == 0) pattern[length - 2] = '\0';
}

bool BuildRenamedName(const char* name, const char* oldPattern, const char* newPattern, char* out,
                      int capacity) {
    if (out == nullptr || capacity < 1) return false;
    const int nameLength = static_cast<int>(strlen(name));
    const int oldLength = static_cast<int>(strlen(oldPattern));
    const char* firstStar = strchr(oldPattern, '*');
    const char* lastStar = strrchr(oldPattern, '*');
    // Characters before the first "*" match one by one, so the span begins
    // at j in the name; the text after the last "*" matched the name's last k.
    const int j = firstStar != nullptr ? static_cast<int>(firstStar - oldPattern) : oldLength;
    const int k = lastStar != nullptr ? static_cast<int>(oldPattern + oldLength - lastStar - 1) : oldLength;
    // For "axxbyyc" under "a*b*c", j and k are 1, so 7 - 1 - 1 = 5 characters, "xxbyy", are
    // captured.
    const int capturedLength = nameLength - k - j > 0 ? nameLength - k - j : 0;
    const char* captured = name + (capturedLength > 0 ? j : 0);

    int used = 0;
    for (const char* p = newPattern; *p != '\0'; ++p) {
        const char* piece = *p == '*' ? captured : p;
        const int pieceLength = *p == '*' ? capturedLength : 1;
        // One byte stays reserved for the terminator.
        if (used + pieceLength > capacity - 1) {
            out[0] = '\0';
            return false;
        }
        memcpy(out + used, piece, static_cast<size_t>(pieceLength));
        used += pieceLength;
    }
    out[used] = '\0';
    return true;
}

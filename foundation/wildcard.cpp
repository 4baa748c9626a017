#include <cstring>

#include "foundation/paths.h"
#include "foundation/strings.h"
#include "foundation/text_span.h"

namespace {

char FoldAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// What may still stand in the pattern once the name is used up. A '*' only
// takes part while the name has characters left, which is why strict mode
// refuses "abc*" for "abc"; the lenient mode lets "*.*" select names
// without an extension.
bool AcceptsPatternRest(const char* rest, int length, int strict) {
    if (length == 0) return true;
    if (strict) return false;
    return (length == 1 && rest[0] == '*') || (length == 2 && rest[0] == '.' && rest[1] == '*');
}

// '*' first tries to match nothing and takes one more name character each
// time the rest fails. Only the latest '*' is ever retried: whatever an
// earlier one could still take, the later one can take as well, so patterns
// of literals and single stars stay linear in the name.
int MatchWildcardSpan(const char* name, const char* pattern, int patternLength, int strict) {
    int p = 0;
    int retryPattern = -1;
    const char* retryName = nullptr;
    while (*name != '\0') {
        if (p < patternLength && pattern[p] == '*') {
            retryPattern = ++p;
            retryName = name;
            continue;
        }
        if (p < patternLength && (pattern[p] == '?' || FoldAscii(pattern[p]) == FoldAscii(*name))) {
            ++p;
            ++name;
            continue;
        }
        if (retryPattern < 0) return 0;
        p = retryPattern;
        name = ++retryName;
    }
    // A later start of the latest '*' leaves the name used up at an earlier
    // pattern position with a longer rest, so no retry can accept more here.
    return AcceptsPatternRest(pattern + p, patternLength - p, strict) ? 1 : 0;
}

}  // namespace

int MatchSimpleWildcard(const char* name, const char* pattern) {
    const char* n = name ? name : "";
    for (const char* p = pattern ? pattern : ""; *p != '\0'; ++p, ++n) {
        if (*p == '*') return 1;
        if (*n == '\0') return 0;
        if (*p != '?' && *p != *n) return 0;
    }
    return *n == '\0' ? 1 : 0;
}

int MatchWildcard(const char* name, const char* pattern, int strict) {
    if (name == nullptr || pattern == nullptr) return 1;
    return MatchWildcardSpan(name, pattern, static_cast<int>(strlen(pattern)), strict);
}

int MatchWildcardList(const char* name, const char* list, int strict, char separator) {
    // Each pattern is matched where it stands in the list, whatever its
    // length: a pattern cut to fit a buffer would select other files.
    const char* cursor = list;
    TEXT_SPAN pattern;
    while (NextFieldSpan(&cursor, separator, &pattern)) {
        if (name == nullptr) return 1;
        if (MatchWildcardSpan(name, pattern.start, pattern.length, strict)) return 1;
    }
    return 0;
}

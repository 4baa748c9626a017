/*
 * Turns a password into marked, escaped text and back. Writing scrambles, then escapes and puts
 * the marker in front; reading strips the marker and undoes the steps in reverse with the same
 * keyWord, while text without a marker is copied as it stands.
 */
#include <cstring>

#include "foundation/escapes.h"
#include "foundation/marked_password.h"
#include "foundation/scrambler.h"
#include "foundation/strings.h"

namespace {

const char kMarker[] = "$&CR&$-";
constexpr int kMarkerLength = sizeof kMarker - 1;
constexpr int kLongestPlain = 999;
// The marker and room for at least one escaped byte.
constexpr int kSmallestMarkedCapacity = 10;

}  // namespace

void ScrambleToMarkedText(const char* plain, char* out, int capacity, const char* keyWord) {
    if (out == nullptr || capacity < 1) return;
    if (capacity < kSmallestMarkedCapacity) {
        out[0] = '\0';
        return;
    }
    if (IsBlank(plain)) {
        // Blank text stays unmarked, so UnscrambleMarkedText later copies it without unscrambling.
        CopyBounded(out, plain, capacity);
        return;
    }
    char work[kLongestPlain + 1];
    // ScramblePassword changes its buffer in place, hence the copy; text past 999 bytes is cut.
    CopyBounded(work, plain, sizeof work);
    ScramblePassword(keyWord, work);
    CopyBounded(out, kMarker, capacity);
    EscapeBackslash(work, out + kMarkerLength, capacity - kMarkerLength,
                    EscapeControlsHex | EscapeQuotes | EscapeSpaces, '\\');
}

void UnscrambleMarkedText(const char* text, char* out, int capacity, const char* keyWord) {
    if (out == nullptr || capacity < 1) return;
    out[0] = '\0';
    if (text == nullptr) return;
    if (strncmp(text, kMarker, kMarkerLength) != 0) {
        CopyBounded(out, text, capacity);
        return;
    }
    CopyBounded(out, text + kMarkerLength, capacity);
    UnescapeBackslash(out, '\\');
    UnscramblePassword(keyWord, out);
}

/*
 * Answers yes-or-no questions about texts and computes small values, without changing its input.
 * The text tests walk unsigned bytes up to the terminator and stop at the first byte that decides.
 * An empty text holds no such byte and therefore passes, unless a null argument was refused first.
 */
#include <cstring>

#include "foundation/strings.h"

namespace {

bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

const unsigned char* Bytes(const char* text) {
    return reinterpret_cast<const unsigned char*>(text ? text : "");
}

// strchr also finds the terminator of the set, so c must not be 0; the callers' loops end before
// that.
bool OccursIn(const char* set, unsigned char c) { return strchr(set, c) != nullptr; }

}  // namespace

// Leaving out 0 lets loops that skip blanks stop at the terminator.
int IsBlankChar(int character) { return character >= 1 && character <= 32 ? 1 : 0; }

int IsBlank(const char* text) {
    for (const unsigned char* p = Bytes(text); *p != '\0'; ++p) {
        if (!IsBlankChar(*p)) return 0;
    }
    return 1;
}

int IsAllDigits(const char* text) {
    for (const unsigned char* p = Bytes(text); *p != '\0'; ++p) {
        if (!IsDigit(*p)) return 0;
    }
    return 1;
}

int IsInteger(const char* text) {
    const unsigned char* p = Bytes(text);
    while (IsBlankChar(*p)) ++p;
    if (*p == '-') ++p;
    // Checks only what follows the blanks and one minus sign, so nothing at all or a lone "-"
    // passes too.
    return IsAllDigits(reinterpret_cast<const char*>(p));
}

int ContainsNoneOf(const char* set, const char* text) {
    if (set == nullptr || text == nullptr) return 0;
    for (const unsigned char* p = Bytes(text); *p != '\0'; ++p) {
        if (OccursIn(set, *p)) return 0;
    }
    return 1;
}

int ConsistsOf(const char* text, const char* set) {
    // Must come before Bytes, which would turn a null text into an empty one and let it pass.
    if (set == nullptr || text == nullptr) return 0;
    for (const unsigned char* p = Bytes(text); *p != '\0'; ++p) {
        if (!OccursIn(set, *p)) return 0;
    }
    return 1;
}

int IsAsciiText(const char* text) {
    for (const unsigned char* p = Bytes(text); *p != '\0'; ++p) {
        if (*p >= 128) return 0;
    }
    return 1;
}

// Testing against 0 covers negative values, whose remainder is -1.
int IsOdd(int32_t value) { return value % 2 != 0 ? 1 : 0; }

int IsEven(int32_t value) { return value % 2 == 0 ? 1 : 0; }

int IsValidMonthIndex(int32_t value) { return value >= 0 && value <= 11 ? 1 : 0; }

int SignOf(int32_t value) { return value < 0 ? -1 : (value > 0 ? 1 : 0); }

// The upper bound is applied last and wins when the bounds cross: 0 with low 10 and high 2 becomes
// 10, then 2.
int32_t Clamp(int32_t value, int32_t low, int32_t high) {
    if (value < low) value = low;
    if (value > high) value = high;
    return value;
}

char HexDigitChar(int value) { return "0123456789ABCDEF"[value & 15]; }

int HexDigitValue(int character) {
    if (character >= '0' && character <= '9') return character - '0';
    if (character >= 'A' && character <= 'F') return character - 'A' + 10;
    if (character >= 'a' && character <= 'f') return character - 'a' + 10;
    // Not distinguishable from the digit '0', so ParseHex checks the character before it calls.
    return 0;
}

int CountChar(const char* text, char character) {
    if (character == '\0') return 0;
    int count = 0;
    for (const char* p = text ? text : ""; *p != '\0'; ++p) {
        if (*p == character) ++count;
    }
    return count;
}

char FirstChar(const char* text) { return text ? text[0] : '\0'; }

/*
 * Converts between texts and numbers and cuts numbers off the ends of texts. Decimal readers
 * settle blanks and sign themselves and leave the digit run to ReadDecimalDigits, which gets the
 * address of a text pointer. Writers go through the bounded copy or format functions, so their
 * output is cut to the capacity. The two Split functions shorten the caller's text only when they
 * find a number and otherwise answer -1 with the text unchanged.
 */
#include <cstring>

#include "foundation/decimal_digits.h"
#include "foundation/strings.h"
#include "foundation/text_span.h"

namespace {

bool IsWhiteSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t ToLong(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    while (IsWhiteSpace(*p)) ++p;
    bool negative = *p == '-';
    if (*p == '-' || *p == '+') ++p;
    return ReadDecimalDigits(&p, negative);
}

int ToBool(const char* text) { return ToLong(text) != 0 ? 1 : 0; }

void IntToString(int32_t value, char* out, int capacity) {
    FormatBounded(out, capacity, "%d", static_cast<int>(value));
}

void BoolToString(int flag, char* out, int capacity) {
    // Only the low byte of flag counts, so 256 writes "0".
    CopyBounded(out, (flag & 0xFF) != 0 ? "1" : "0", capacity);
}

void CharToString(char character, char* out, int capacity) {
    const char text[2] = {character, '\0'};
    CopyBounded(out, text, capacity);
}

int32_t ParseHex(const char* text) {
    if (text == nullptr) return 0;
    const char* p = text;
    // The prefix is dropped only at the very start of the text; later on, an 'x' ends the number.
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) p += 2;
    uint32_t value = 0;
    for (; *p != '\0'; ++p) {
        // Blanks and every byte from 128 up are passed over wherever they
        // stand, so ' 1 f ' reads as 0x1F.
        if (static_cast<signed char>(*p) <= 32) continue;
        bool digit = IsDigit(*p) || (*p >= 'A' && *p <= 'F') || (*p >= 'a' && *p <= 'f');
        if (!digit) break;
        // Digits beyond eight push the earliest ones out at the top, and "FFFFFFFF" comes back as
        // -1.
        value = (value << 4) | static_cast<uint32_t>(HexDigitValue(*p));
    }
    return static_cast<int32_t>(value);
}

void FormatHex(uint32_t value, char* out, int capacity) {
    FormatBounded(out, capacity, "0x%X", static_cast<unsigned>(value));
}

void SkipBlanks(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return;
    while (IsBlankChar(static_cast<unsigned char>(**cursor))) ++*cursor;
}

// Reads one field and steps over the character behind it, so repeated calls walk through "5/12".
// The terminator is not stepped over, which keeps the cursor inside the text.
int32_t ReadSignedInt(const char** cursor) {
    if (cursor == nullptr || *cursor == nullptr) return 0;
    bool negative = **cursor == '-';
    if (negative) ++*cursor;
    int32_t value = ReadDecimalDigits(cursor, negative);
    // The date readers rely on this: one separator of any kind follows a field.
    if (**cursor != '\0') ++*cursor;
    return value;
}

int32_t SplitTrailingNumber(char* text) {
    if (IsBlank(text)) return -1;
    size_t length = strlen(text);
    size_t digits = length;
    while (digits > 0 && IsDigit(text[digits - 1])) --digits;
    if (digits == length) return -1;
    const char* run = text + digits;
    // The value must be read before the cut, because the terminator lands on the first digit.
    // "img12" becomes "img" and gives 12; a minus sign stays in the text, so "a-5" becomes "a-"
    // and gives 5.
    int32_t value = ReadDecimalDigits(&run, false);
    text[digits] = '\0';
    return value;
}

int32_t SplitTrailingParenNumber(char* text) {
    if (text == nullptr) return -1;
    char* open = strrchr(text, '(');
    char* close = strrchr(text, ')');
    // The last ')' must end the text and stand behind the last '(', which also keeps the span
    // length below from being negative.
    if (open == nullptr || close == nullptr || close[1] != '\0' || close < open) return -1;
    // Only the first 49 characters of the run are looked at.
    char run[50];
    // Works on a copy, so a run that is not all digits leaves the text whole. "Name (12)" ends as
    // "Name" with 12.
    CopySpanBounded(run, open + 1, static_cast<int>(close - open - 1), sizeof run);
    if (!IsAllDigits(run)) return -1;
    const char* digits = run;
    int32_t value = ReadDecimalDigits(&digits, false);
    *open = '\0';
    TrimRight(text);
    return value;
}

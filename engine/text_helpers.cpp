/*
 * Compares trimmed names, builds lists under a byte budget, searches bytes and looks up small
 * tables. Both append functions share one path: AppendWithEllipsis only measures the buffer and
 * hands over to AppendWithEllipsisAt, which decides what fits before PutBytes copies without any
 * check of its own. No function keeps state between calls, and the trimmed spans point into the
 * caller's text.
 */
#include "engine/text_helpers.h"

#include <cstdlib>
#include <cstring>

#include "foundation/strings.h"
#include "foundation/text_span.h"

namespace {

// Folds only A to Z, by adding 32 ('A' 65 becomes 97); bytes above 127 stay as they are, whatever
// the locale.
unsigned char FoldLetter(unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; }

// The text without its leading and trailing bytes 0 to 32, as a span.
TEXT_SPAN TrimmedSpan(const char* text) {
    // Unsigned, since as signed char a byte above 127 would be negative and be trimmed like a
    // blank.
    const unsigned char* begin = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    while (*begin != '\0' && *begin <= 32) ++begin;
    const unsigned char* end = begin + strlen(reinterpret_cast<const char*>(begin));
    while (end > begin && end[-1] <= 32) --end;
    return {reinterpret_cast<const char*>(begin), static_cast<int>(end - begin)};
}

}  // namespace

// Compared in place: names are compared for every link end of a pool being
// loaded, and copying and trimming both sides each time was most of the load.
int CompareTrimmedNoCase(const char* a, const char* b) {
    const TEXT_SPAN left = TrimmedSpan(a);
    const TEXT_SPAN right = TrimmedSpan(b);
    const int shorter = left.length < right.length ? left.length : right.length;
    for (int i = 0; i < shorter; ++i) {
        const int difference = FoldLetter(static_cast<unsigned char>(left.start[i])) -
                               FoldLetter(static_cast<unsigned char>(right.start[i]));
        if (difference != 0) return difference < 0 ? -1 : 1;
    }
    // Equal up to the end of the shorter text, so the length decides: "Copy" comes before "Copy
    // 2".
    if (left.length == right.length) return 0;
    return left.length < right.length ? -1 : 1;
}

namespace {

// Whatever the budget lets in fits: the budget counts what is still free in
// the buffer, and each append is charged at least what it writes.
void PutBytes(char* buffer, int* length, const char* bytes, int count) {
    memcpy(buffer + *length, bytes, static_cast<size_t>(count));
    *length += count;
    buffer[*length] = '\0';
}

}  // namespace

int AppendWithEllipsisAt(char* buffer, int* length, int* budget, const char* prefix, const char* text) {
    static const char ellipsis[] = "...";
    const int ellipsisLength = 3;
    // Below 2 there is no room for one character and its closing zero byte.
    if (buffer == nullptr || length == nullptr || budget == nullptr || *budget < 2) return -1;
    if (prefix == nullptr) prefix = "";
    if (text == nullptr) text = "";
    const int a = static_cast<int>(strlen(prefix));
    const int b = static_cast<int>(strlen(text));
    // Strictly less, which leaves a byte for the closing zero. With a budget of 8, prefix and text
    // may take 7 bytes together.
    if (a + b < *budget) {
        if (*length > 0) PutBytes(buffer, length, prefix, a);
        PutBytes(buffer, length, text, b);
        *budget -= a + b;
        return 0;
    }
    // When not even the dots fit, buffer and budget stay unchanged. The answer is -1 either way,
    // so the caller cannot tell the two cases apart by it.
    if (a + ellipsisLength < *budget) {
        if (*length > 0) PutBytes(buffer, length, prefix, a);
        PutBytes(buffer, length, ellipsis, ellipsisLength);
        *budget -= a + ellipsisLength;
    }
    return -1;
}

int AppendWithEllipsis(char* buffer, int* budget, const char* prefix, const char* text) {
    if (buffer == nullptr) return -1;
    // Measured anew in each call, so the cost of a long list grows with its length.
    int length = static_cast<int>(strlen(buffer));
    return AppendWithEllipsisAt(buffer, &length, budget, prefix, text);
}

const unsigned char* FindBytes(const unsigned char* block, int count, const unsigned char* pattern,
                               int n) {
    // Turning away n above count also keeps count - n, the last place a match can start, from
    // going below 0.
    if (block == nullptr || pattern == nullptr || count <= 0 || n <= 0 || n > count) return nullptr;
    for (int p = 0; p <= count - n; ++p) {
        if (memcmp(block + p, pattern, static_cast<size_t>(n)) == 0) return block + p;
    }
    return nullptr;
}

double TextToDouble(const char* text) {
    if (text == nullptr) return 0.0;
    // Reads the number at the start and ignores what follows; text without one gives 0.
    return strtod(text, nullptr);
}

void DoubleToText(double, char* buffer, int capacity) {
    if (buffer != nullptr && capacity >= 1) buffer[0] = '\0';
}

void FormatVariableReference(const char* qualifier, const char* name, char* buffer, int capacity) {
    if (name == nullptr) name = "";
    if (IsBlank(qualifier))
        FormatBounded(buffer, capacity, "%s%s%s", "{", name, "}");
    else
        FormatBounded(buffer, capacity, "%s%s.%s%s", "{", qualifier, name, "}");
}

int32_t PairValueByKey(int32_t key, const INT_PAIR* pairs) {
    if (pairs == nullptr) return -1;
    // The key -1 ends the table, so it cannot be looked up. A stored value of -1 would look the
    // same as no match.
    for (; pairs->key != -1; ++pairs) {
        if (pairs->key == key) return pairs->value;
    }
    return -1;
}

int32_t PairKeyByValue(int32_t value, const INT_PAIR* pairs) {
    if (pairs == nullptr) return -1;
    // The first pair with the value wins. The value beside the closing -1 is not compared.
    for (; pairs->key != -1; ++pairs) {
        if (pairs->value == value) return pairs->key;
    }
    return -1;
}

int IndexOfValue(const int32_t* values, int32_t value) {
    if (values == nullptr) return -1;
    // The end mark is tested before the comparison, so 0 is never found.
    for (int i = 0; values[i] != 0; ++i) {
        if (values[i] == value) return i;
    }
    return -1;
}

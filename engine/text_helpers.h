// Small text, number and byte helpers that the engine and the actions share.
#pragma once

#include <cstdint>

// Both texts trimmed of characters 0 to 32 (each kept to 999 characters),
// then compared without regard to case: -1, 0 or 1.
int CompareTrimmedNoCase(const char* a, const char* b);

// Appends prefix and text while they fit in the budget the caller holds (one
// budget may serve several buffers); a list that no longer fits ends with
// "...". The prefix goes only to a buffer that already holds text, yet it is
// always charged. Answers 0 when the text went in, else -1.
int AppendWithEllipsis(char* buffer, int* budget, const char* prefix, const char* text);
// The same for a caller that keeps the buffer's length (*length, kept
// current), so that a long list costs each append only its own text.
int AppendWithEllipsisAt(char* buffer, int* length, int* budget, const char* prefix, const char* text);

// The first position of the n pattern bytes in the count block bytes, or null.
const unsigned char* FindBytes(const unsigned char* block, int count, const unsigned char* pattern,
                               int n);

double TextToDouble(const char* text);
// A double has no text form in the system: the buffer becomes "".
void DoubleToText(double value, char* buffer, int capacity);

// "{name}", or "{qualifier.name}" when the qualifier is not blank.
void FormatVariableReference(const char* qualifier, const char* name, char* buffer, int capacity);

// Over {key, value} pairs ended by a key of -1; -1 when there is none.
struct INT_PAIR {
    int32_t key;
    int32_t value;
};
int32_t PairValueByKey(int32_t key, const INT_PAIR* pairs);
int32_t PairKeyByValue(int32_t value, const INT_PAIR* pairs);
// Index of the value in an array ended by 0; -1 when absent.
int IndexOfValue(const int32_t* values, int32_t value);

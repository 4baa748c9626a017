// Bounded single-byte strings: every writer takes the target's capacity in
// bytes (terminator included), writes at most capacity - 1 characters and
// always terminates. A null source counts as "". No function keeps state.
#pragma once

#include <cstdint>

struct NAME_VALUE {
    const char* name;
    int32_t value;
};

// Comparing, copying and duplicating
int CompareNoCase(const char* a, const char* b);
int CompareExact(const char* a, const char* b);
void CopyBounded(char* target, const char* source, int capacity);
void AppendBounded(char* target, const char* source, int capacity);
char* DuplicateString(const char* text);  // release with ReleaseString
void ReleaseString(char* text);

// Replacing and removing, in place
int ReplaceAll(char* text, int capacity, const char* search, const char* replacement, int flags);
int ReplaceChar(char* text, char character, char replacement);
void RemoveControlChars(char* text);
void RemoveChar(char* text, char character);

// Trimming, in place; 1 when something was removed
int TrimRight(char* text);
int TrimRightControls(char* text);
int TrimLeft(char* text);
int TrimLeftControls(char* text);
int TrimRightRange(char* text, int low, int high);
int TrimLeftRange(char* text, int low, int high);
int TrimRightSet(char* text, const char* set);
int TrimLeftSet(char* text, const char* set);

// Tests and small values
int IsBlank(const char* text);
int IsBlankChar(int character);
int IsAllDigits(const char* text);
int IsInteger(const char* text);
int ContainsNoneOf(const char* set, const char* text);
int ConsistsOf(const char* text, const char* set);
int IsAsciiText(const char* text);
int IsOdd(int32_t value);
int IsEven(int32_t value);
int IsValidMonthIndex(int32_t value);
int SignOf(int32_t value);
int32_t Clamp(int32_t value, int32_t low, int32_t high);
char HexDigitChar(int value);
int HexDigitValue(int character);
int CountChar(const char* text, char character);
char FirstChar(const char* text);

// Tokens and numbers; a cursor is the address of a text pointer that advances
int NextToken(const char** cursor, char delimiter, char* out, int capacity);
int NextTokenInt(const char** cursor, char delimiter, int32_t* value);
int NthToken(const char* text, int n, char delimiter, char* out, int capacity);
void SplitAtFirst(const char* text, char delimiter, char* head, int headCapacity, char* tail,
                  int tailCapacity);
int CountFields(const char* text, char delimiter);
int IsIntInList(int32_t value, const char* text, char delimiter);
void ParseIntList(const char* text, int32_t* values, int count, int32_t defaultValue);
void IntListToText(const int32_t* values, int count, int32_t skipValue, char* out, int capacity);
int32_t ToLong(const char* text);
int ToBool(const char* text);
void IntToString(int32_t value, char* out, int capacity);
void BoolToString(int flag, char* out, int capacity);
void CharToString(char character, char* out, int capacity);
int32_t ParseHex(const char* text);
void FormatHex(uint32_t value, char* out, int capacity);
void SkipBlanks(const char** cursor);
int32_t ReadSignedInt(const char** cursor);
int32_t SplitTrailingNumber(char* text);
int32_t SplitTrailingParenNumber(char* text);

// Substrings, wildcards, versions and tables
void MidPart(const char* text, int start, int count, char* out, int capacity);
void LeftPart(const char* text, int count, char* out, int capacity);
void RightPart(const char* text, int count, char* out, int capacity);
int FindFrom(const char* text, int start, const char* search);
int MatchSimpleWildcard(const char* name, const char* pattern);
int CompareVersions(const char* a, const char* b);
int32_t LookupValueByName(const NAME_VALUE* rows, int count, const char* name, int flags);
const NAME_VALUE* FindRowByName(const NAME_VALUE* rows, int count, const char* name, int flags);
int LookupNameByValue(const NAME_VALUE* rows, int count, int32_t value, char* out, int capacity);

// Bounded formatting primitive: printf-style into a fixed buffer, cut to
// capacity - 1 characters and terminated; answers the length written.
int FormatBounded(char* out, int capacity, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 3, 4)))
#endif
    ;

// Compare operators of condition rows and the comparators for each kind of
// operand. Text comparisons are byte-wise on unsigned bytes and
// case-sensitive; operator names are case-sensitive too.
#pragma once

#include <cstdint>

enum COMPARE_OPERATOR : int32_t {
    CompareEQ = 1,
    CompareNE = 2,
    CompareGT = 3,
    CompareGE = 4,
    CompareLT = 5,
    CompareLE = 6,
    CompareLEAD = 7,
    CompareCONT = 8,
    CompareEMPTY = 0x10009,
    CompareNEMPTY = 0x1000A,
    CompareREGEXP = 11,
    CompareEQV = 0x80001,
    CompareNEV = 0x80002,
};

// Marks an operator whose right operand is another variable.
constexpr int32_t kCompareWithVariableBit = 0x80000;
// Marks an operator that tests the variable alone.
constexpr int32_t kCompareVariableOnlyBit = 0x10000;

int32_t CompareOperatorCode(const char* name);
void CompareOperatorName(int32_t code, char* buffer, int capacity);

bool CompareTextByOperator(const char* text, int32_t code, const char* pattern);
bool CompareCountedTextByOperator(const void* bytes, int32_t count, int32_t code,
                                  const char* pattern);
bool CompareBytesByOperator(const void* bytes, int32_t count, int32_t code, const void* other,
                            int32_t otherCount);
bool CompareLongsByOperator(int32_t left, int32_t code, int32_t right);
bool CompareDoublesByOperator(double left, int32_t code, double right);

// Offset of the first match of the pattern in the subject, or -1 (no match,
// or a pattern that does not compile, which is reported).
int32_t RegexFind(const void* subject, int32_t length, const char* pattern, bool dotAll);

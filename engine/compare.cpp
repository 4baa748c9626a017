/*
 * Evaluates the compare rows of a condition. EvaluateVarCompare splits the text into rows and
 * stops at the first one that holds. EvaluateCompareRow parses a row, takes the process-wide lock
 * if a shared variable is involved, and hands over to CompareWithText or CompareWithVariable.
 * Those choose by type among the text, counted-byte, long and double comparators, which answer
 * false for an operator they do not support. EQV and NEV reach them as EQ and NE, because the row
 * strips the variable bit first.
 */
#include "engine/compare.h"

#include <cstring>
#include <memory>

#include <pcre2.h>

#include "engine/alloc_report.h"
#include "engine/name_resolution.h"
#include "engine/report.h"
#include "engine/run_context.h"
#include "engine/text_helpers.h"
#include "foundation/strings.h"

namespace {

struct OPERATOR_ROW {
    int32_t value;
    const char* name;
};

// Searched in both directions up to the entry with value 0. Zero also means "unknown operator", so
// no real operator may use it.
const OPERATOR_ROW kOperators[] = {
    {CompareEQ, "EQ"},     {CompareNE, "NE"},         {CompareGT, "GT"},
    {CompareGE, "GE"},     {CompareLT, "LT"},         {CompareLE, "LE"},
    {CompareEQV, "EQV"},   {CompareNEV, "NEV"},       {CompareLEAD, "LEAD"},
    {CompareCONT, "CONT"}, {CompareEMPTY, "EMPTY"},   {CompareNEMPTY, "NEMPTY"},
    {CompareREGEXP, "REGEXP"}, {0, nullptr},
};

// The sign of a comparison against the six ordering operators.
bool OrderHolds(int sign, int32_t code) {
    switch (code) {
    case CompareEQ: return sign == 0;
    case CompareNE: return sign != 0;
    case CompareGT: return sign > 0;
    case CompareGE: return sign >= 0;
    case CompareLT: return sign < 0;
    case CompareLE: return sign <= 0;
    default: return false;
    }
}

// Relies on the six ordering codes being consecutive, from CompareEQ = 1 to CompareLE = 6.
bool IsOrderOperator(int32_t code) { return code >= CompareEQ && code <= CompareLE; }

// Counted bytes against counted bytes; regexPattern, when given, serves REGEXP.
bool CountedByOperator(const unsigned char* a, int32_t count, int32_t code,
                       const unsigned char* b, int32_t n, const char* regexPattern) {
    // A null block counts as empty whatever its count says, so memcmp below never gets a null
    // pointer with a length above zero.
    if (a == nullptr) count = 0;
    if (b == nullptr) n = 0;
    switch (code) {
    case CompareEQ:
    case CompareNE: {
        // The n == 0 test also keeps null pointers away from memcmp, which does not allow them
        // even for zero bytes.
        bool equal = count == n && (n == 0 || memcmp(a, b, static_cast<size_t>(n)) == 0);
        return code == CompareEQ ? equal : !equal;
    }
    case CompareLEAD: return count >= n && (n == 0 || memcmp(a, b, static_cast<size_t>(n)) == 0);
    case CompareCONT: return FindBytes(a, count, b, n) != nullptr;
    case CompareREGEXP:
        // Only callers with a terminated pattern pass regexPattern; for plain byte blocks it is
        // null and REGEXP fails.
        return regexPattern != nullptr && RegexFind(a, count, regexPattern, true) >= 0;
    case CompareEMPTY: return count == 0;
    case CompareNEMPTY: return count != 0;
    // GT, GE, LT and LE end here too: counted bytes can be equal or different but have no order.
    default: return false;
    }
}

const unsigned char* Bytes(const char* text) { return reinterpret_cast<const unsigned char*>(text); }

struct CodeFree {
    void operator()(pcre2_code* code) const { pcre2_code_free(code); }
};
struct MatchDataFree {
    void operator()(pcre2_match_data* data) const { pcre2_match_data_free(data); }
};

}  // namespace

int32_t CompareOperatorCode(const char* name) {
    if (name == nullptr) return 0;
    for (const OPERATOR_ROW* row = kOperators; row->value != 0; ++row) {
        if (strcmp(row->name, name) == 0) return row->value;
    }
    return 0;
}

void CompareOperatorName(int32_t code, char* buffer, int capacity) {
    for (const OPERATOR_ROW* row = kOperators; row->value != 0; ++row) {
        if (row->value == code) {
            CopyBounded(buffer, row->name, capacity);
            return;
        }
    }
    CopyBounded(buffer, "", capacity);
}

bool CompareTextByOperator(const char* text, int32_t code, const char* pattern) {
    if (text == nullptr) text = "";
    if (pattern == nullptr) pattern = "";
    // strcmp orders by unsigned bytes, so Windows-1252 letters sort above ASCII.
    if (IsOrderOperator(code)) return OrderHolds(strcmp(text, pattern), code);
    switch (code) {
    // A pattern of blanks holds for any text, so "abc" LEAD "  " is true. The counted comparison
    // has no such rule and compares the blanks as bytes.
    case CompareLEAD: return IsBlank(pattern) || strncmp(text, pattern, strlen(pattern)) == 0;
    case CompareCONT: return IsBlank(pattern) || strstr(text, pattern) != nullptr;
    case CompareREGEXP:
        return RegexFind(text, static_cast<int32_t>(strlen(text)), pattern, true) >= 0;
    // Text made only of blanks is empty here, whereas a counted block is empty only when its count
    // is 0.
    case CompareEMPTY: return IsBlank(text) != 0;
    case CompareNEMPTY: return IsBlank(text) == 0;
    default: return false;
    }
}

bool CompareCountedTextByOperator(const void* bytes, int32_t count, int32_t code,
                                  const char* pattern) {
    if (pattern == nullptr) pattern = "";
    // The pattern goes in twice: as counted bytes for the byte tests and as terminated text for
    // REGEXP.
    return CountedByOperator(static_cast<const unsigned char*>(bytes), count, code, Bytes(pattern),
                             static_cast<int32_t>(strlen(pattern)), pattern);
}

bool CompareBytesByOperator(const void* bytes, int32_t count, int32_t code, const void* other,
                            int32_t otherCount) {
    return CountedByOperator(static_cast<const unsigned char*>(bytes), count, code,
                             static_cast<const unsigned char*>(other), otherCount, nullptr);
}

bool CompareLongsByOperator(int32_t left, int32_t code, int32_t right) {
    // Compares instead of subtracting, because INT32_MIN minus INT32_MAX would overflow and lose
    // the sign.
    return OrderHolds(left < right ? -1 : (left > right ? 1 : 0), code);
}

bool CompareDoublesByOperator(double left, int32_t code, double right) {
    // Written out so that a NaN fails every test but NE.
    switch (code) {
    case CompareEQ: return left == right;
    case CompareNE: return left != right;
    case CompareGT: return left > right;
    case CompareGE: return left >= right;
    case CompareLT: return left < right;
    case CompareLE: return left <= right;
    default: return false;
    }
}

int32_t RegexFind(const void* subject, int32_t length, const char* pattern, bool dotAll) {
    int error = 0;
    PCRE2_SIZE errorOffset = 0;
    std::unique_ptr<pcre2_code, CodeFree> code(
        pcre2_compile(Bytes(pattern != nullptr ? pattern : ""), PCRE2_ZERO_TERMINATED,
                      dotAll ? PCRE2_DOTALL : 0, &error, &errorOffset, nullptr));
    if (!code) {
        ReportMessage(MessageError, "BadRegularExpression");
        return -1;
    }
    // Sized from the pattern, so a match with any number of groups fits.
    std::unique_ptr<pcre2_match_data, MatchDataFree> match(
        pcre2_match_data_create_from_pattern(code.get(), nullptr));
    if (!match) {
        ReportAllocFailure();
        return -1;
    }
    // A missing subject is searched as empty text, so a pattern that can match nothing still
    // answers 0.
    if (subject == nullptr || length < 0) {
        subject = "";
        length = 0;
    }
    int rc = pcre2_match(code.get(), static_cast<PCRE2_SPTR>(subject),
                         static_cast<PCRE2_SIZE>(length), 0, 0, match.get(), nullptr);
    // Negative means no match or an error while matching; neither is reported, unlike a pattern
    // that fails to compile.
    if (rc < 0) return -1;
    // The first entry is the start of the whole match: "ab" in "xxab" gives 2.
    return static_cast<int32_t>(pcre2_get_ovector_pointer(match.get())[0]);
}

bool VARIABLE::CompareWithText(int32_t code, const char* literal) {
    Refresh();
    switch (type_) {
    case VarString:
        return CompareTextByOperator(reinterpret_cast<const char*>(value_), code, literal);
    // The literal is converted to the variable's type, so a long 10 is greater than "5", while a
    // string "10" is not.
    case VarLong: return CompareLongsByOperator(StoredLong(), code, ToLong(literal));
    case VarDouble: return CompareDoublesByOperator(StoredDouble(), code, TextToDouble(literal));
    case VarBlob: return CompareCountedTextByOperator(value_, length_, code, literal);
    default: return false;
    }
}

bool VARIABLE::CompareWithVariable(int32_t code, VARIABLE& other) {
    Refresh();
    if (&other != this) other.Refresh();
    // A variable without a value fails every operator, NE and EMPTY included.
    if (value_ == nullptr || other.value_ == nullptr) return false;
    const int32_t left = type_;
    const int32_t right = other.type_;
    const char* leftText = reinterpret_cast<const char*>(value_);
    const char* rightText = reinterpret_cast<const char*>(other.value_);
    bool leftNumber = left == VarLong || left == VarDouble;
    bool rightNumber = right == VarLong || right == VarDouble;
    if (left == VarLong && right == VarLong) {
        return CompareLongsByOperator(StoredLong(), code, other.StoredLong());
    }
    if (leftNumber && rightNumber) {
        // A long next to a double is widened to double, which holds every 32-bit integer exactly.
        double a = left == VarLong ? StoredLong() : StoredDouble();
        double b = right == VarLong ? other.StoredLong() : other.StoredDouble();
        return CompareDoublesByOperator(a, code, b);
    }
    if (left == VarString && right == VarString) {
        return CompareTextByOperator(leftText, code, rightText);
    }
    // The blob is compared as bytes and never used as a pattern, so REGEXP fails here; with the
    // blob on the left the string does serve as pattern.
    if (left == VarString && right == VarBlob) {
        return CompareBytesByOperator(value_, length_, code, other.value_, other.length_);
    }
    if (left == VarBlob && right == VarString) {
        return CompareCountedTextByOperator(value_, length_, code, rightText);
    }
    if (left == VarBlob && right == VarBlob) {
        return CompareBytesByOperator(value_, length_, code, other.value_, other.length_);
    }
    // A number against a string or blob fails even for NE: the types are not converted to each
    // other.
    return false;
}

bool RUN_CONTEXT::EvaluateCompareRow(const char* row) {
    const char* cursor = row != nullptr ? row : "";
    char name[200];
    char op[50];
    char value[500];
    NextToken(&cursor, '\t', name, sizeof name);
    NextToken(&cursor, '\t', op, sizeof op);
    NextToken(&cursor, '\t', value, sizeof value);
    int32_t code = CompareOperatorCode(op);
    if (code == 0) return false;
    bool withVariable = (code & kCompareWithVariableBit) != 0;
    // Leaves the plain operator: 0x80001 (EQV) becomes 1 (EQ). EMPTY and NEMPTY keep their own
    // marker bit, which is part of their code.
    code &= ~kCompareWithVariableBit;
    // Taken before either name is resolved and, being declared first, released last, so one lock
    // covers both variables for the whole comparison. The value is checked only when it names a
    // variable.
    ProcessWideLock lock(NameResolution::IsShared(this, name) ||
                         (withVariable && NameResolution::IsShared(this, value)));
    NameResolution left(this, name, false);
    if (left.Variable() == nullptr) return false;
    if (!withVariable) return left.Variable()->CompareWithText(code, value);
    NameResolution right(this, value, false);
    if (right.Variable() == nullptr) return false;
    return left.Variable()->CompareWithVariable(code, *right.Variable());
}

bool RUN_CONTEXT::EvaluateVarCompare(const char* rows) {
    const char* pieces = rows != nullptr ? rows : "";
    char piece[2000];
    // A vertical tab separates pieces and a newline separates rows within a piece; both act as
    // "or".
    while (NextToken(&pieces, '\x0B', piece, sizeof piece)) {
        const char* cursor = piece;
        char row[1000];
        while (NextToken(&cursor, '\n', row, sizeof row)) {
            // Rows after the first that holds are not evaluated, so a bad pattern in one of them
            // goes unreported.
            if (EvaluateCompareRow(row)) return true;
        }
    }
    return false;
}

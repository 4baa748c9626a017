/*
 * Checks the comparators against tables of inputs and expected answers, from single operators up
 * to whole condition texts. The two type matrices take their values from Operand and compare each
 * answer with a string of '0' and '1' whose positions follow kCodes. Further tests call the text,
 * byte, number and regex functions directly. The CompareRows fixture supplies a context with
 * variables for complete rows, and ReportRecorder shows which failures were reported.
 */
#include "engine/compare.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/run_context.h"
#include "engine/variable_fixture.h"

using variablefixture::ProcessWideListsScope;
using variablefixture::ReportRecorder;

namespace {

// The operators a comparator receives, in the order of the expectation
// strings below ('1' holds, '0' does not).
const int32_t kCodes[] = {CompareEQ,   CompareNE,    CompareGT,     CompareGE,
                          CompareLT,   CompareLE,    CompareLEAD,   CompareCONT,
                          CompareEMPTY, CompareNEMPTY, CompareREGEXP};
// Each expectation string needs this many characters, kNone included, so a new entry in kCodes
// means extending them all. EQV and NEV are absent because rows strip the variable bit before a
// comparator sees the code.
constexpr int kCodeCount = sizeof kCodes / sizeof kCodes[0];
const char* const kNone = "00000000000";

// Left values are "greater" than right ones wherever an order exists.
VARIABLE* Operand(int32_t type, bool left) {
    // The caller deletes the variable. VarNone sets nothing and leaves it as Create made it.
    VARIABLE* v = VARIABLE::Create(left ? "left" : "right");
    switch (type) {
    // "b" is the start of "ba", so LEAD, CONT and REGEXP hold for this pair as well as GT.
    case VarString: v->SetTextValue(left ? "ba" : "b"); break;
    case VarLong: v->SetLongValue(left ? 8 : 7); break;
    case VarDouble: v->SetDoubleValue(left ? 8.5 : 7.0); break;
    case VarBlob: v->SetBlobValue(left ? "ba" : "b", left ? 2 : 1); break;
    default: break;
    }
    return v;
}

struct PAIR_CASE {
    int32_t left;
    int32_t right;
    const char* holds;  // per operator of kCodes
};

TEST(CompareWithVariable, EveryOperatorAgainstEveryTypePair) {
    // Read "01110011011" along kCodes: for "ba" against "b", EQ fails, NE, GT and GE hold, LT and
    // LE fail, LEAD and CONT hold, EMPTY fails, NEMPTY and REGEXP hold.
    const PAIR_CASE cases[] = {
        {VarString, VarString, "01110011011"},
        {VarString, VarLong, kNone},
        {VarString, VarDouble, kNone},
        {VarString, VarBlob, "01000011010"},  // counted bytes: no order, no pattern
        {VarString, VarNone, kNone},
        {VarLong, VarString, kNone},
        {VarLong, VarLong, "01110000000"},
        {VarLong, VarDouble, "01110000000"},
        {VarLong, VarBlob, kNone},
        {VarDouble, VarString, kNone},
        {VarDouble, VarLong, "01110000000"},
        {VarDouble, VarDouble, "01110000000"},
        {VarDouble, VarBlob, kNone},
        {VarBlob, VarString, "01000011011"},  // the string is a pattern
        {VarBlob, VarLong, kNone},
        {VarBlob, VarDouble, kNone},
        {VarBlob, VarBlob, "01000011010"},
        {VarNone, VarString, kNone},
        {VarNone, VarNone, kNone},
    };
    for (const PAIR_CASE& c : cases) {
        VARIABLE* left = Operand(c.left, true);
        VARIABLE* right = Operand(c.right, false);
        for (int i = 0; i < kCodeCount; ++i) {
            EXPECT_EQ(left->CompareWithVariable(kCodes[i], *right), c.holds[i] == '1')
                << "types " << c.left << "," << c.right << " code " << kCodes[i];
        }
        delete left;
        delete right;
    }
}

struct LITERAL_CASE {
    int32_t type;
    const char* literal;
    const char* holds;
};

TEST(CompareWithText, EveryOperatorAgainstEveryType) {
    // The left values are those of Operand: "ba", 8 and 8.5. Against an equal number "10010100000"
    // marks EQ, GE and LE. Numbers fail EMPTY and NEMPTY alike, since only text and blobs know
    // these tests.
    const LITERAL_CASE cases[] = {
        {VarString, "b", "01110011011"},
        {VarLong, "7", "01110000000"},
        {VarLong, "abc", "01110000000"},  // a literal without digits reads as 0
        {VarLong, "8", "10010100000"},
        {VarDouble, "7", "01110000000"},
        {VarDouble, "8.5", "10010100000"},
        {VarBlob, "b", "01000011011"},
        {VarBlob, "ba", "10000011011"},
        {VarNone, "", kNone},
    };
    for (const LITERAL_CASE& c : cases) {
        VARIABLE* left = Operand(c.type, true);
        for (int i = 0; i < kCodeCount; ++i) {
            EXPECT_EQ(left->CompareWithText(kCodes[i], c.literal), c.holds[i] == '1')
                << "type " << c.type << " literal " << c.literal << " code " << kCodes[i];
        }
        delete left;
    }
}

struct TEXT_CASE {
    const char* text;
    int32_t code;
    const char* pattern;
    bool holds;
};

TEST(CompareText, BytesOrderUnsignedAndCaseSensitive) {
    // Codes 9 and 10 are EMPTY and NEMPTY without their 0x10000 bit and so match no operator. "10"
    // sorts below "5" because only the first bytes, '1' and '5', decide.
    const TEXT_CASE cases[] = {
        {"7", CompareGT, "5", true},
        {"10", CompareGT, "5", false},  // by bytes, not as numbers
        {"abc", CompareEQ, "ABC", false},
        {"\xE4", CompareGT, "z", true},  // Windows-1252 letters sort above ASCII
        {"z", CompareLT, "\xE9", true},
        {"ab", CompareLT, "abc", true},  // a prefix sorts first
        {"abc", CompareLEAD, "", true},
        {"abc", CompareLEAD, "  ", true},
        {"abc", CompareCONT, " \t", true},
        {"abc", CompareLEAD, "ab", true},
        {"abc", CompareLEAD, "bc", false},
        {"abc", CompareCONT, "bc", true},
        {" \t\r\n", CompareEMPTY, nullptr, true},
        {"\xA0", CompareEMPTY, nullptr, false},  // byte 160 is no blank
        {nullptr, CompareEMPTY, nullptr, true},
        {"x", CompareNEMPTY, nullptr, true},
        {"x", 9, "x", false},
        {"x", 10, "x", false},
        {"x", 0, "x", false},
    };
    for (const TEXT_CASE& c : cases) {
        EXPECT_EQ(CompareTextByOperator(c.text, c.code, c.pattern), c.holds)
            << (c.text ? c.text : "null") << " " << c.code;
    }
}

TEST(CompareBytes, CountedBlocksWithZeroBytes) {
    // Three bytes without a terminator; the count alone bounds them, and the zero in the middle
    // must not end the comparison.
    const char block[] = {'a', '\0', 'b'};
    EXPECT_TRUE(CompareBytesByOperator(block, 3, CompareEQ, "a\0b", 3));
    EXPECT_FALSE(CompareBytesByOperator(block, 3, CompareEQ, "a\0c", 3));
    EXPECT_TRUE(CompareBytesByOperator(block, 3, CompareCONT, "\0b", 2));
    EXPECT_TRUE(CompareBytesByOperator(block, 3, CompareLEAD, "", 0));
    // An empty right side leads any block but is contained in none, unlike text, where a blank
    // pattern satisfies both.
    EXPECT_FALSE(CompareBytesByOperator(block, 3, CompareCONT, "", 0));
    EXPECT_FALSE(CompareBytesByOperator(block, 1, CompareLEAD, "ab", 2));
    EXPECT_FALSE(CompareBytesByOperator(block, 1, CompareCONT, "ab", 2));
    // EMPTY looks at the left side only, so the three bytes on the right do not matter.
    EXPECT_TRUE(CompareBytesByOperator(nullptr, 0, CompareEMPTY, block, 3));
    // The same operator fails for a byte block and holds for counted text, because only the latter
    // passes a pattern on. "b$" is found behind the zero byte.
    EXPECT_FALSE(CompareBytesByOperator(block, 3, CompareREGEXP, "a", 1));
    EXPECT_TRUE(CompareCountedTextByOperator(block, 3, CompareREGEXP, "b$"));
    EXPECT_TRUE(CompareCountedTextByOperator(block, 3, CompareLEAD, nullptr));
    EXPECT_FALSE(CompareCountedTextByOperator(block, 3, CompareGT, "a"));
}

TEST(CompareNumbers, NaNFailsEverythingButNE) {
    const double nan = std::nan("");
    EXPECT_TRUE(CompareDoublesByOperator(nan, CompareNE, 1.0));
    // NE is left out: it is the one test that holds for a NaN.
    for (int32_t code : {CompareEQ, CompareGT, CompareGE, CompareLT, CompareLE}) {
        EXPECT_FALSE(CompareDoublesByOperator(nan, code, 1.0)) << code;
        EXPECT_FALSE(CompareDoublesByOperator(1.0, code, nan)) << code;
    }
    EXPECT_TRUE(CompareLongsByOperator(-1, CompareLT, 0));
    // The widest distance between two longs; a wrapped 32-bit subtraction would give 1 and turn
    // the order round.
    EXPECT_TRUE(CompareLongsByOperator(INT32_MIN, CompareLT, INT32_MAX));
    EXPECT_FALSE(CompareLongsByOperator(1, CompareLEAD, 1));
}

// The length is given separately because a subject may contain a zero byte.
struct REGEX_CASE {
    const char* subject;
    int32_t length;
    const char* pattern;
    int32_t offset;
};

TEST(RegexFind, FirstMatchOffsetWithDotMatchingNewlines) {
    ReportRecorder recorder;
    const REGEX_CASE cases[] = {
        {"a\nb", 3, "a.b", 0},
        {"xxab", 4, "ab", 2},
        {"abc", 3, "^b", -1},
        {"abc", 3, "", 0},
        {"a\0b", 3, "b", 2},  // the subject's length counts, not its first NUL
        {"xabcdefghijklmnopq", 18,
         "(a)(b)(c)(d)(e)(f)(g)(h)(i)(j)(k)(l)(m)(n)(o)(p)(q)", 1},  // more groups than 15
        {"ABC", 3, "abc", -1},
    };
    for (const REGEX_CASE& c : cases) {
        EXPECT_EQ(RegexFind(c.subject, c.length, c.pattern, true), c.offset) << c.pattern;
    }
    // The same subject and pattern match at 0 in the table above; without dotAll the dot stops at
    // the newline.
    EXPECT_EQ(RegexFind("a\nb", 3, "a.b", false), -1);
    // Subjects without a match, such as "^b" in "abc", answer -1 silently.
    EXPECT_TRUE(recorder.reports().empty());

    // The unclosed group does not compile: the answer is -1 again, but this time with one report.
    EXPECT_EQ(RegexFind("abc", 3, "a(", true), -1);
    ASSERT_EQ(recorder.Count("BadRegularExpression"), 1);
    EXPECT_EQ(recorder.reports()[0].type, MessageError);
    EXPECT_EQ(recorder.reports()[0].section, "MESSAGES");
}

TEST(CompareOperators, NamesAreExactAndTheTableRoundTrips) {
    EXPECT_EQ(CompareOperatorCode("EQV"), CompareEQV);
    EXPECT_EQ(CompareOperatorCode("REGEXP"), CompareREGEXP);
    EXPECT_EQ(CompareOperatorCode("eq"), 0);
    EXPECT_EQ(CompareOperatorCode("EQ "), 0);
    EXPECT_EQ(CompareOperatorCode(nullptr), 0);
    char name[10];
    for (int32_t code : {CompareEQ, CompareNEV, CompareEMPTY, CompareNEMPTY, CompareREGEXP}) {
        CompareOperatorName(code, name, sizeof name);
        EXPECT_EQ(CompareOperatorCode(name), code);
    }
    // The table holds 0x10009 for EMPTY, not 9, so the name comes back as empty text.
    CompareOperatorName(9, name, sizeof name);
    EXPECT_STREQ(name, "");
}

class CompareRows : public ::testing::Test {
protected:
    // Declared before the context, so the context is destroyed first.
    ProcessWideListsScope lists;
    RUN_CONTEXT context;
};

struct ROW_CASE {
    const char* row;
    bool holds;
};

TEST_F(CompareRows, OneRowOfVariableOperatorAndValue) {
    // A long, so "Count GT 5" compares numbers, while Seven and Ten hold text and compare by
    // bytes. "Seven NEV Count" fails because text and long do not mix.
    context.SetLongVariable("Count", 7);
    context.SetTextVariable("Seven", "7");
    context.SetTextVariable("Ten", "10");
    context.SetTextVariable("s", "abc");
    context.SetBlobVariable("b", "abc", 3);
    // Empty by its count of 0, whereas "blanks" below is empty because it holds nothing but
    // blanks.
    context.SetBlobVariable("e", "", 0);
    context.SetTextVariable("blanks", "  ");
    context.SetTextVariable("multi", "a\nb");
    // Kept in the process-wide list and not in the context, so the rows naming it test the lookup
    // there, in another letter case too.
    ProcessWideListsScope::AddText(ParVariableList(), "Par.Mode", "test");
    const ROW_CASE cases[] = {
        {"Count\tGT\t5", true},
        {"count\tGT\t5", true},
        {"Seven\tGT\t5", true},
        {"Ten\tGT\t5", false},
        {"s\tEQ\tABC", false},
        {"s\teq\tabc", false},
        {"s\tEQ \tabc", false},
        {"s\tEQ\tabc\tstring", true},
        {"s\tLEAD", true},
        {"b\tLEAD\t", true},
        {"b\tCONT\t", false},
        {"blanks\tEMPTY", true},
        {"e\tEMPTY", true},
        {"Count\tCONT\t7", false},
        {"Count\tEMPTY", false},
        {"Count\tREGEXP\t7", false},
        {"multi\tREGEXP\ta.b", true},
        {"missing\tEMPTY", false},
        {"s\tEQV\tmissing", false},
        {"Seven\tNEV\tCount", false},
        {"s\tEQV\tb", true},
        {"par.mode\tEQ\ttest", true},
        {"s\tEQV\tPar.Mode", false},
        {"", false},
    };
    for (const ROW_CASE& c : cases) {
        EXPECT_EQ(context.EvaluateCompareRow(c.row), c.holds) << c.row;
    }
}

TEST_F(CompareRows, AnInvalidPatternIsReportedAndTheRowFails) {
    ReportRecorder recorder;
    context.SetTextVariable("s", "abc");
    // After the report evaluation goes on to the second row, which fails as well since "abc" is
    // not "x".
    EXPECT_FALSE(context.EvaluateVarCompare("s\tREGEXP\t(\ns\tEQ\tx"));
    EXPECT_EQ(recorder.Count("BadRegularExpression"), 1);
}

TEST_F(CompareRows, AnyRowHoldsWithinTheFirst1999Bytes) {
    context.SetTextVariable("s", "abc");
    const std::string holding = "s\tEQ\tabc";
    const std::string failing = "s\tEQ\tx\n";
    EXPECT_TRUE(context.EvaluateVarCompare((failing + holding).c_str()));
    EXPECT_FALSE(context.EvaluateVarCompare((failing + failing).c_str()));
    // The vertical tab separates rows just as the newline does.
    EXPECT_TRUE(context.EvaluateVarCompare(("s\tEQ\tx\x0B" + holding).c_str()));

    std::string filler;
    while (filler.size() < 2000) filler += failing;
    // Each failing row has 7 bytes, so the filler stops at 286 rows or 2002 bytes. The holding row
    // then starts behind the 1999 bytes that fit the buffer and is not seen; placed in front, it
    // is.
    EXPECT_FALSE(context.EvaluateVarCompare((filler + holding).c_str()));
    EXPECT_TRUE(context.EvaluateVarCompare((holding + "\n" + filler).c_str()));
}

}  // namespace

// Comparing, replacing, removing and trimming texts in place, and the small
// character tests.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "foundation/strings.h"

namespace {

// Each pair is compared both ways by CompareNoCase, so a result that is right in one direction
// only still fails. The two result columns differ where folding matters: 'S' (83) sorts before 's'
// (115) exactly, yet equals it without case.
TEST(Compare, FoldsOnlyAsciiLettersAndOrdersBytesUnsigned) {
    struct Case {
        const char* a;
        const char* b;
        int noCase;
        int exact;
    } cases[] = {
        {"Seconds", "seconds", 0, -1},
        {"abc", "abd", -1, -1},
        {"abc", "ab", 1, 1},
        {nullptr, "", 0, 0},
        {nullptr, "a", -1, -1},
        // Letters fold to lower case, so '_' sorts after 'Z' yet before 'a'.
        {"_", "A", -1, 1},
        {"\xC9", "\xE9", -1, -1},  // accented letters keep their case
        {"\xE9", "z", 1, 1},       // bytes above 127 sort last
    };
    for (const Case& c : cases) {
        // Only a may be null in this table, because b is appended to the trace text as it stands.
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + c.b);
        EXPECT_EQ(CompareNoCase(c.a, c.b), c.noCase);
        EXPECT_EQ(CompareNoCase(c.b, c.a), -c.noCase);
        EXPECT_EQ(CompareExact(c.a, c.b), c.exact);
    }
}

TEST(Duplicate, CopiesExactlyAndAnswersNullForNull) {
    char* copy = DuplicateString("abc");
    // The fatal form ends the test here, since the string check below needs a real copy.
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "abc");
    ReleaseString(copy);
    EXPECT_EQ(DuplicateString(nullptr), nullptr);
}

// The first two rows pin the margin. From length 6 each replacement adds one character, giving 7
// and then 8. At capacity 9 the second is refused because 8 + 1 reaches 9, so the result is 0
// although the first replacement stays in the text. At capacity 10 both go through.
TEST(ReplaceAll, StopsOneBelowWhatWouldFit) {
    struct Case {
        const char* text;
        int capacity;
        const char* search;
        const char* replacement;
        int flags;
        const char* expected;
        int result;
    } cases[] = {
        {"x%1y%1", 9, "%1", "abc", 0, "xabcy%1", 0},
        {"x%1y%1", 10, "%1", "abc", 0, "xabcyabc", 2},
        {"x%1y%1", 10, "%1", "abc", 1, "xabcy%1", 1},
        {"aaa", 20, "a", "aa", 0, "aaaaaa", 3},  // inserted text is not searched again
        {"a-b-c", 20, "-", nullptr, 0, "abc", 2},
        {"a-b-c", 20, "-", "", 0, "abc", 2},
        {"abc", 20, "", "x", 0, "abc", 0},
        {"abc", 20, nullptr, "x", 0, "abc", 0},
        {"abc", 20, "z", "x", 0, "abc", 0},
        {"%1%1", 5, "%1", "", 0, "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " capacity " + std::to_string(c.capacity));
        // Larger than every capacity in the table, so the capacity passed to ReplaceAll sets the
        // limit and not the real buffer.
        char text[32];
        CopyBounded(text, c.text, sizeof text);
        EXPECT_EQ(ReplaceAll(text, c.capacity, c.search, c.replacement, c.flags), c.result);
        EXPECT_STREQ(text, c.expected);
    }
    EXPECT_EQ(ReplaceAll(nullptr, 10, "a", "b", 0), 0);
}

// The function is told 8 of the 12 bytes, and the last four serve as guard bytes. CopyBounded
// zero-fills just the first 8, so the guards are still 'G' when ReplaceAll starts. The replacement
// would need length 2 - 1 + 9 = 10 and is refused before a byte moves.
TEST(ReplaceAll, NeverWritesAtOrBeyondTheCapacity) {
    char text[12];
    memset(text, 'G', sizeof text);
    CopyBounded(text, "ab", 8);
    EXPECT_EQ(ReplaceAll(text, 8, "b", "bbbbbbbbb", 0), 0);
    EXPECT_STREQ(text, "ab");
    // The explicit length is needed because the guard bytes have no terminator.
    EXPECT_EQ(std::string(text + 8, 4), "GGGG");
}

TEST(CharEdits, ReplaceAndRemove) {
    char text[16];
    CopyBounded(text, "a.b.c", sizeof text);
    EXPECT_EQ(ReplaceChar(text, '.', '/'), 2);
    EXPECT_STREQ(text, "a/b/c");
    // Matches are counted even when the new character equals the old one.
    EXPECT_EQ(ReplaceChar(text, '/', '/'), 2);
    EXPECT_STREQ(text, "a/b/c");
    // The terminator does not count as a match, otherwise the text would lose its end.
    EXPECT_EQ(ReplaceChar(text, '\0', 'x'), 0);
    EXPECT_STREQ(text, "a/b/c");

    RemoveChar(text, '/');
    EXPECT_STREQ(text, "abc");
    RemoveChar(text, '\0');
    EXPECT_STREQ(text, "abc");

    // The space after \x01 also ends the hex escape; with the b directly behind it, both would be
    // read as the single byte 0x1B. Bytes 0x7F and 0xA0 must survive, as only values below 32 are
    // dropped.
    CopyBounded(text, "\ta\x01 b\r\n\x7F\xA0", sizeof text);
    RemoveControlChars(text);
    EXPECT_STREQ(text, "a b\x7F\xA0");
}

// The std::function member gives plain trimmers and those with extra arguments one signature; the
// lambdas fix the range or the set. Range bounds are byte values from 0 to 255, so 128 to 255 has
// to match "\xFF\x80" even where char is signed.
TEST(Trim, RemovesOnlyItsOwnBytesAndSaysWhetherItDid) {
    struct Case {
        const char* name;
        std::function<int(char*)> trim;
        const char* text;
        const char* expected;
        int result;
    } cases[] = {
        {"TrimRight", TrimRight, "ab \t\r\n", "ab", 1},
        {"TrimRight", TrimRight, "ab\xA0", "ab\xA0", 0},
        {"TrimRight", TrimRight, "", "", 0},
        {"TrimRightControls", TrimRightControls, "ab \r\n", "ab ", 1},
        {"TrimLeft", TrimLeft, " \t ab ", "ab ", 1},
        {"TrimLeft", TrimLeft, "   ", "", 1},
        {"TrimLeftControls", TrimLeftControls, "\r\n ab", " ab", 1},
        {"TrimRightRange", [](char* t) { return TrimRightRange(t, '0', '9'); }, "ab123", "ab", 1},
        {"TrimRightRange", [](char* t) { return TrimRightRange(t, 128, 255); }, "a\xFF\x80", "a",
         1},
        {"TrimLeftRange", [](char* t) { return TrimLeftRange(t, 0, 32); }, "abc", "abc", 0},
        {"TrimLeftRange", [](char* t) { return TrimLeftRange(t, '0', '9'); }, "12ab3", "ab3", 1},
        {"TrimRightSet", [](char* t) { return TrimRightSet(t, "\\/"); }, "C:\\a\\/", "C:\\a", 1},
        {"TrimRightSet", [](char* t) { return TrimRightSet(t, nullptr); }, "a  ", "a  ", 0},
        {"TrimLeftSet", [](char* t) { return TrimLeftSet(t, "-+"); }, "+-+5-", "5-", 1},
        {"TrimLeftSet", [](char* t) { return TrimLeftSet(t, "-+"); }, "5-", "5-", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " of '" + c.text + "'");
        char text[16];
        CopyBounded(text, c.text, sizeof text);
        EXPECT_EQ(c.trim(text), c.result);
        EXPECT_STREQ(text, c.expected);
        // Null must answer 0 for each trimmer in the table, whatever range or set it was given.
        EXPECT_EQ(c.trim(nullptr), 0);
    }
}

TEST(CharacterTests, BlanksDigitsIntegersAndSets) {
    EXPECT_EQ(IsBlank(nullptr), 1);
    EXPECT_EQ(IsBlank("\t \r\n"), 1);
    // Blank means byte values 1 to 32, so the no-break space 0xA0 does not count.
    EXPECT_EQ(IsBlank("\xA0"), 0);
    EXPECT_EQ(IsBlankChar(0), 0);
    EXPECT_EQ(IsBlankChar(32), 1);
    EXPECT_EQ(IsBlankChar(0xA0), 0);

    // The two columns part on leading blanks and a minus sign, which only IsInteger accepts. It
    // needs no digit at all: "", "   " and "-" pass, while a plus sign or a trailing blank fails.
    struct Case {
        const char* text;
        int allDigits;
        int integer;
    } numbers[] = {
        {"", 1, 1},     {"   ", 0, 1}, {"-", 0, 1},   {"  -12", 0, 1}, {"12 ", 0, 0},
        {"0123", 1, 1}, {"+1", 0, 0},  {"1-2", 0, 0}, {"--1", 0, 0},
    };
    for (const Case& c : numbers) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(IsAllDigits(c.text), c.allDigits);
        EXPECT_EQ(IsInteger(c.text), c.integer);
    }

    EXPECT_EQ(ContainsNoneOf(":\\/", "file.txt"), 1);
    EXPECT_EQ(ContainsNoneOf(":\\/", "a/b"), 0);
    // A null argument answers 0 in both set tests, so here 0 does not imply that a forbidden
    // character was found.
    EXPECT_EQ(ContainsNoneOf(nullptr, "a"), 0);
    EXPECT_EQ(ConsistsOf("0x1f", "0123456789abcdefx"), 1);
    EXPECT_EQ(ConsistsOf("", "abc"), 1);
    EXPECT_EQ(ConsistsOf("abz", "abc"), 0);
    EXPECT_EQ(ConsistsOf("a", nullptr), 0);
    EXPECT_EQ(IsAsciiText("plain\x7F"), 1);
    EXPECT_EQ(IsAsciiText("caf\xE9"), 0);
}

TEST(SmallValues, ParityClampSignAndHexDigits) {
    // The remainder of -3 by 2 is -1 in C++, so a test against 1 would miss negative odd numbers.
    EXPECT_EQ(IsOdd(-3), 1);
    EXPECT_EQ(IsEven(-3), 0);
    EXPECT_EQ(IsEven(INT32_MIN), 1);
    EXPECT_EQ(IsValidMonthIndex(11), 1);
    EXPECT_EQ(IsValidMonthIndex(12), 0);
    EXPECT_EQ(IsValidMonthIndex(-1), 0);
    EXPECT_EQ(SignOf(INT32_MIN), -1);
    EXPECT_EQ(Clamp(5, 1, 3), 3);
    EXPECT_EQ(Clamp(-5, 1, 3), 1);
    EXPECT_EQ(Clamp(0, 10, 2), 2);  // low above high: high wins
    // Only the low four bits select the digit: 0x1A & 15 is 10, and -1 & 15 is 15.
    EXPECT_EQ(HexDigitChar(0x1A), 'A');
    EXPECT_EQ(HexDigitChar(-1), 'F');
    EXPECT_EQ(HexDigitValue('f'), 15);
    EXPECT_EQ(HexDigitValue('F'), 15);
    // A character that is no hex digit gives 0, the same answer as '0'.
    EXPECT_EQ(HexDigitValue('g'), 0);
    EXPECT_EQ(CountChar("a,b,,c", ','), 3);
    EXPECT_EQ(CountChar(nullptr, ','), 0);
    EXPECT_EQ(FirstChar(nullptr), '\0');
    EXPECT_EQ(FirstChar("xy"), 'x');
}

}  // namespace

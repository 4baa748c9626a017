// Delimited fields and the decimal and hexadecimal readers and writers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/strings.h"

namespace {

// For a text like "a,b" the buffer still holds "b" when the last call starts, so the check after
// the loop shows that this very call emptied it.
std::vector<std::string> AllTokens(const char* text, char delimiter, int capacity = 64) {
    std::vector<std::string> fields;
    const char* cursor = text;
    std::vector<char> out(static_cast<size_t>(capacity));
    while (NextToken(&cursor, delimiter, out.data(), capacity)) fields.push_back(out.data());
    EXPECT_STREQ(out.data(), "") << "the call that finds no field leaves out empty";
    return fields;
}

// A delimiter ends a field rather than separating two, which is why a trailing one adds nothing
// while a leading or doubled one gives an empty field. A NUL delimiter finds no field at all, not
// the whole text.
TEST(NextToken, FieldsOfDelimitedTexts) {
    using Fields = std::vector<std::string>;
    struct Case {
        const char* text;
        char delimiter;
        Fields fields;
    } cases[] = {
        {"a,,b", ',', {"a", "", "b"}},
        {"a,b,", ',', {"a", "b"}},  // no empty last field
        {",a", ',', {"", "a"}},
        {",", ',', {""}},
        {",,", ',', {"", ""}},
        {"", ',', {}},
        {"abc", ',', {"abc"}},
        {"*.txt\n*.log", '\n', {"*.txt", "*.log"}},
        {"abc", '\0', {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        EXPECT_EQ(AllTokens(c.text, c.delimiter), c.fields);
        // CountFields promises the number of fields that NextToken returns.
        EXPECT_EQ(CountFields(c.text, c.delimiter), static_cast<int>(c.fields.size()));
    }
    EXPECT_EQ(CountFields(nullptr, ','), 0);
}

TEST(NextToken, CutsALongFieldButStillPassesItsDelimiter) {
    // Capacity 4 leaves room for three characters and the NUL. "abcdef" is stored as "abc", and
    // the next call starts at "gh", not at the "def" that was cut off.
    EXPECT_EQ(AllTokens("abcdef,gh,ijklmn", ',', 4),
              (std::vector<std::string>{"abc", "gh", "ijk"}));
}

TEST(NextToken, NullCursorOrTextGivesNothing) {
    char out[8] = "junk";
    EXPECT_EQ(NextToken(nullptr, ',', out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    const char* none = nullptr;
    // The call above emptied out, so it is filled again; otherwise the next check would pass even
    // if NextToken left the buffer alone. This time the cursor exists but points to a null text.
    CopyBounded(out, "junk", sizeof out);
    EXPECT_EQ(NextToken(&none, ',', out, sizeof out), 0);
    EXPECT_STREQ(out, "");
    const char* text = "a,b";
    EXPECT_EQ(NextToken(&text, ',', nullptr, 8), 0);
    EXPECT_STREQ(text, "a,b");  // nothing moves without a target
}

// Field 1 of this text is empty and gives 1 with "", whereas field 3 does not exist and gives 0
// with "": only the result tells them apart. A negative n skips nothing and so reads field 0.
TEST(NthToken, CountsFromZeroOnItsOwnCursor) {
    struct Case {
        int n;
        int result;
        const char* field;
    } cases[] = {{0, 1, "a"}, {1, 1, ""}, {2, 1, "c"}, {3, 0, ""}, {-1, 1, "a"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        char out[8] = "junk";
        EXPECT_EQ(NthToken("a,,c", c.n, ',', out, sizeof out), c.result);
        EXPECT_STREQ(out, c.field);
    }
}

// Only the first delimiter cuts, so "key=value=more" keeps its second one in the tail. A text
// without a delimiter is all head.
TEST(SplitAtFirst, HeadAndTail) {
    struct Case {
        const char* text;
        const char* head;
        const char* tail;
    } cases[] = {
        {"key=value=more", "key", "value=more"},
        {"key", "key", ""},
        {"=value", "", "value"},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char head[16] = "junk";
        char tail[16] = "junk";
        SplitAtFirst(c.text, '=', head, sizeof head, tail, sizeof tail);
        EXPECT_STREQ(head, c.head);
        EXPECT_STREQ(tail, c.tail);
    }
    // Splitting into the text's own buffer, either way round.
    char text[16] = "key=value";
    char other[16];
    SplitAtFirst(text, '=', text, sizeof text, other, sizeof other);
    EXPECT_STREQ(text, "key");
    EXPECT_STREQ(other, "value");
    // The first split left only "key" in text, so the full text is put back before the second one.
    CopyBounded(text, "key=value", sizeof text);
    // Here the tail lands on the start of the text, right over the head, so the head has to be
    // copied out first.
    SplitAtFirst(text, '=', other, sizeof other, text, sizeof text);
    EXPECT_STREQ(other, "key");
    EXPECT_STREQ(text, "value");
}

// The start value 99 shows that value is written by the calls. "x" is a field and gives 1 with 0,
// while the call after the last field gives 0 and also sets 0. The blank before -3 does not
// disturb the number.
TEST(IntFields, ValuesOfListsAndDefaults) {
    const char* cursor = "12, -3,x";
    int32_t value = 99;
    EXPECT_EQ(NextTokenInt(&cursor, ',', &value), 1);
    EXPECT_EQ(value, 12);
    EXPECT_EQ(NextTokenInt(&cursor, ',', &value), 1);
    EXPECT_EQ(value, -3);
    EXPECT_EQ(NextTokenInt(&cursor, ',', &value), 1);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(NextTokenInt(&cursor, ',', &value), 0);
    EXPECT_EQ(value, 0);

    EXPECT_EQ(IsIntInList(7, "1;7;9", ';'), 1);
    EXPECT_EQ(IsIntInList(0, "1;;9", ';'), 1);  // an empty field reads as 0
    EXPECT_EQ(IsIntInList(8, "1;7;9", ';'), 0);
    // A null list has no fields, so not even 0 is found in it, unlike the list with an empty field
    // above.
    EXPECT_EQ(IsIntInList(0, nullptr, ';'), 0);

    int32_t slots[4];
    // Slots that the text does not reach take the default. In the opposite case below, fields
    // beyond count are ignored and slots 2 and 3 stay untouched.
    ParseIntList("5,6", slots, 4, 9);
    EXPECT_EQ(std::vector<int32_t>(slots, slots + 4), (std::vector<int32_t>{5, 6, 9, 9}));
    ParseIntList("1,2,3,4,5", slots, 2, 9);
    EXPECT_EQ(std::vector<int32_t>(slots, slots + 2), (std::vector<int32_t>{1, 2}));
    ParseIntList(nullptr, slots, 4, -1);
    EXPECT_EQ(std::vector<int32_t>(slots, slots + 4), (std::vector<int32_t>{-1, -1, -1, -1}));
}

// Values beyond 32 bits saturate in every decimal reader.
TEST(ToLong, DecimalPrefixWithSaturation) {
    // The values next to both 32-bit limits show where saturation begins. It depends on the value
    // and not on the number of digits: the long row of zeros in the last case still gives -12.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"42", 42},
        {" \t\r\n-17x", -17},
        {"+8", 8},
        {"abc", 0},
        {"", 0},
        {nullptr, 0},
        {"- 5", 0},
        {"2147483647", INT32_MAX},
        {"2147483648", INT32_MAX},
        {"-2147483648", INT32_MIN},
        {"-2147483649", INT32_MIN},
        {"99999999999999999999999999", INT32_MAX},
        {"-00000000000000000000000012", -12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(ToLong(c.text), c.value);
        // ToBool follows the number and not the text, so "abc" and "- 5", which read as 0, are
        // false.
        EXPECT_EQ(ToBool(c.text), c.value != 0 ? 1 : 0);
    }
}

// The reader also takes the one character that ends a number, whatever it is. The "-" after 2024
// is gone before the next call, so "05" reads as 5 and not as -5. At the end of the text the
// cursor stays on the NUL.
TEST(ReadSignedInt, ReadsDateFieldsWithAnySeparator) {
    for (const char* text : {"2024-05-06", "2024/5/6x"}) {
        SCOPED_TRACE(text);
        const char* cursor = text;
        EXPECT_EQ(ReadSignedInt(&cursor), 2024);
        EXPECT_EQ(ReadSignedInt(&cursor), 5);
        EXPECT_EQ(ReadSignedInt(&cursor), 6);
        EXPECT_EQ(*cursor, '\0');
    }
    // A "+" is no sign here, unlike in ToLong: it ends an empty number, which gives 0 and leaves
    // the cursor on "5". A number that saturates is still passed to its last digit, so the next
    // read starts in the right place.
    struct Case {
        const char* text;
        int32_t value;
        const char* rest;
    } cases[] = {
        {"-12:30", -12, "30"},
        {"+5", 0, "5"},
        {"", 0, ""},
        {"7", 7, ""},
        {"99999999999,1", INT32_MAX, "1"},
        {"-99999999999", INT32_MIN, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const char* cursor = c.text;
        EXPECT_EQ(ReadSignedInt(&cursor), c.value);
        EXPECT_STREQ(cursor, c.rest);
    }
}

TEST(ParseHex, PrefixBlanksAndHighBytes) {
    // Blanks and the byte 0xA0 are skipped even between digits, while another character such as
    // "G" ends the number. Nine digits keep the last eight, because the first is shifted out of
    // the 32 bits. The literal with 0xA0 is written in two pieces, since a hexadecimal escape
    // would otherwise swallow the "2" as well.
    struct Case {
        const char* text;
        int32_t value;
    } cases[] = {
        {"0x1F", 31},
        {" 1 f ", 31},
        {"1G2", 1},
        {"0XfF", 255},
        {"x1", 0},
        {"1\xA0"
         "2",
         0x12},
        {"ffffffff", -1},
        {"123456789", 0x23456789},
        {nullptr, 0},
        {"10x1", 0x10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        EXPECT_EQ(ParseHex(c.text), c.value);
    }
}

TEST(NumberTexts, WritersFormTheirTexts) {
    char out[16];
    IntToString(-905, out, sizeof out);
    EXPECT_STREQ(out, "-905");
    FormatHex(0, out, sizeof out);
    EXPECT_STREQ(out, "0x0");
    FormatHex(0xAB, out, sizeof out);
    EXPECT_STREQ(out, "0xAB");
    // 0x101 is 257 but comes out as "1": the text says only that the flag is not zero.
    BoolToString(0x101, out, sizeof out);
    EXPECT_STREQ(out, "1");
    CharToString('\0', out, sizeof out);
    EXPECT_STREQ(out, "");
}

TEST(SkipBlanks, StopsAtTheFirstNonBlank) {
    // The control character 1 counts as blank like space and TAB, but 0xA0 does not. With a signed
    // char it is negative, so a plain comparison with the space would wrongly skip it.
    const char* cursor = " \t\x01\xA0x";
    SkipBlanks(&cursor);
    EXPECT_STREQ(cursor, "\xA0x");
    SkipBlanks(nullptr);
}

// -1 means that the text has no trailing digits and is unchanged. Only the digits go, so "Copy 7"
// keeps its blank.
TEST(SplitTrailingNumber, CutsTheTrailingDigits) {
    struct Case {
        const char* text;
        int32_t value;
        const char* rest;
    } cases[] = {
        {"Copy12", 12, "Copy"}, {"Copy 7", 7, "Copy "}, {"123", 123, ""}, {"Copy", -1, "Copy"},
        {"12a", -1, "12a"},     {"  ", -1, "  "},       {"", -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The function cuts the text in place, so it gets a writable copy instead of the literal.
        char text[16];
        CopyBounded(text, c.text, sizeof text);
        EXPECT_EQ(SplitTrailingNumber(text), c.value);
        EXPECT_STREQ(text, c.rest);
    }
    EXPECT_EQ(SplitTrailingNumber(nullptr), -1);
}

// The group must stand at the very end: one blank after it prevents the cut. Blanks before it go
// with it, so "Name (12)" leaves "Name". Empty parentheses read as 0 rather than -1, and of two
// groups only the last is cut.
TEST(SplitTrailingParenNumber, CutsAFinalParenthesisedNumber) {
    struct Case {
        const char* text;
        int32_t value;
        const char* rest;
    } cases[] = {
        {"Name (12)", 12, "Name"},
        {"Name ()", 0, "Name"},
        {"(5)", 5, ""},
        {"A (1) (2)", 2, "A (1)"},
        {"Name (12) ", -1, "Name (12) "},
        {"Name (1x)", -1, "Name (1x)"},
        {"Name 12)", -1, "Name 12)"},
        {"Name (12", -1, "Name (12"},
        {"Name )(", -1, "Name )("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char text[16];
        CopyBounded(text, c.text, sizeof text);
        EXPECT_EQ(SplitTrailingParenNumber(text), c.value);
        EXPECT_STREQ(text, c.rest);
    }
}

}  // namespace

/*
 * Checks how a VARIABLE holds one value and converts it: a long, string, blob or double goes in
 * through a setter and is read back as padded text, as raw bytes and as numbers. Small helpers
 * create variables and turn the two buffer-filling reads into strings that can be compared.
 * Further tests follow a value through AssignFrom, through many changes of type and size in one
 * variable, and through name comparison. The clock tests fix the time with a FixedClockScope and
 * move it between reads, since those variables take their value at the moment of reading.
 */
#include "engine/variable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "engine/variable_fixture.h"

using variablefixture::FixedClockScope;

namespace {

// The width is given at creation and the value set afterwards; the system id 0 makes this a plain
// variable that keeps what is set. The caller owns the result.
std::unique_ptr<VARIABLE> Long(int32_t value, int32_t width) {
    std::unique_ptr<VARIABLE> v(VARIABLE::Create("n", VarLong, 0, width));
    v->SetLongValue(value);
    return v;
}

// The result ends at the first NUL, so this shows the text form only; bytes behind an embedded NUL
// need Raw.
std::string Text(VARIABLE& v) {
    char buffer[64];
    v.FormatVariable(buffer, sizeof buffer);
    return buffer;
}

// Builds the string from the answered count, not from a terminator, so NUL bytes inside a blob
// survive the comparison.
std::string Raw(VARIABLE& v) {
    char buffer[64];
    int32_t n = v.CopyRawValue(buffer, sizeof buffer);
    return std::string(buffer, n);
}

struct WIDTH_CASE {
    int32_t value;
    int32_t width;
    const char* text;
    const char* raw;
};

TEST(VariableForms, ALongIsPaddedToItsWidthOnlyInItsTextForm) {
    // The sign counts in the width, so -5 at width 4 becomes "-005", and width 12 still gives only
    // nine digits. The smallest value is written as a subtraction because 2147483648 does not fit
    // an int literal before it is negated.
    const WIDTH_CASE cases[] = {
        {7, 2, "07", "7"},
        {7, 12, "000000007", "7"},
        {-5, 4, "-005", "-5"},
        {7, 0, "7", "7"},
        {-2147483647 - 1, 0, "-2147483648", "-2147483648"},
    };
    for (const WIDTH_CASE& c : cases) {
        std::unique_ptr<VARIABLE> v = Long(c.value, c.width);
        EXPECT_EQ(Text(*v), c.text) << c.value << "/" << c.width;
        EXPECT_EQ(Raw(*v), c.raw) << c.value << "/" << c.width;
        // The length follows the padded text, not the raw form: 7 at width 2 counts 2.
        EXPECT_EQ(v->TextLength(), static_cast<int32_t>(strlen(c.text)));
    }
}

TEST(VariableForms, EachTypeReadAsTextBytesAndNumbers) {
    std::unique_ptr<VARIABLE> v(VARIABLE::Create("v", "12abc"));
    EXPECT_EQ(v->LongValue(), 12);
    // The double reading passes the blanks, takes the exponent and stops at 'x', giving -150. The
    // long reading of the same text stops at the point, giving -1.
    v->SetTextValue("  -1.5e2x");
    EXPECT_EQ(v->DoubleValue(), -150.0);
    EXPECT_EQ(v->LongValue(), -1);
    v->SetTextValue("abc");
    EXPECT_EQ(v->LongValue(), 0);
    EXPECT_EQ(v->Type(), VarString);

    // A blob is read only within its length: it has no terminator.
    v->SetBlobValue("xyz", 3);
    EXPECT_EQ(Text(*v), "xyz");
    EXPECT_EQ(v->LongValue(), 0);
    EXPECT_EQ(v->DoubleValue(), 0.0);
    // With a NUL in the middle the readings part: the text form stops after "A", while the raw
    // copy and TextLength both cover all 3 bytes.
    v->SetBlobValue("A\0B", 3);
    EXPECT_EQ(Text(*v), "A");
    EXPECT_EQ(Raw(*v), std::string("A\0B", 3));
    EXPECT_EQ(v->TextLength(), 3);
    // A raw copy is cut to the capacity and keeps no byte back for a terminator, so capacity 2
    // yields 2 bytes.
    char small[3];
    EXPECT_EQ(v->CopyRawValue(small, 2), 2);
    // A blob of length 0 leaves no value at all, even though the source pointer is valid.
    v->SetBlobValue("abc", 0);
    EXPECT_EQ(v->Value(), nullptr);
    EXPECT_EQ(v->Length(), 0);

    v->SetDoubleValue(7.9);
    EXPECT_EQ(v->LongValue(), 7);
    EXPECT_EQ(Text(*v), "");  // doubles have no text form
    EXPECT_EQ(Raw(*v), "");
    v->SetDoubleValue(-7.9);
    EXPECT_EQ(v->LongValue(), -7);
    v->SetDoubleValue(1e12);  // saturates instead of overflowing
    EXPECT_EQ(v->LongValue(), INT32_MAX);

    // Unlike the raw copy, the text form gives up one of the four bytes to its terminator.
    char cut[4];
    v->SetTextValue("abcdef");
    v->FormatVariable(cut, sizeof cut);
    EXPECT_STREQ(cut, "abc");
    // A null text still makes the variable a string, but one without a value.
    v->SetTextValue(nullptr);
    EXPECT_EQ(v->Type(), VarString);
    EXPECT_EQ(Text(*v), "");
}

TEST(VariableCopy, AssignFromTakesEverythingAndLeavesNoValueAsNoValue) {
    std::unique_ptr<VARIABLE> clock(VARIABLE::Create("Sys.Time.Minute", VarLong, 5, 2));
    std::unique_ptr<VARIABLE> copy(VARIABLE::Create(nullptr));
    ASSERT_EQ(copy->AssignFrom(*clock), 0);
    EXPECT_STREQ(copy->Name(), "Sys.Time.Minute");
    EXPECT_EQ(copy->SystemId(), 5);
    EXPECT_EQ(copy->Width(), 2);
    EXPECT_EQ(copy->Type(), VarNone);  // not yet read: no value to copy

    std::unique_ptr<VARIABLE> mail(VARIABLE::Create("Mail.Body"));
    mail->SetTextValue("{x}", OriginOutside);
    // The same copy is reused on purpose: its system id 5 from the clock must go back to 0, or it
    // would go on behaving as a clock variable.
    ASSERT_EQ(copy->AssignFrom(*mail), 0);
    EXPECT_EQ(copy->Origin(), OriginOutside);
    EXPECT_EQ(copy->SystemId(), 0);
    EXPECT_EQ(Text(*copy), "{x}");
    // Assigning a variable to itself must not release the value before it is copied.
    EXPECT_EQ(copy->AssignFrom(*copy), 0);
    EXPECT_EQ(Text(*copy), "{x}");
    // The origin belongs to the value, so setting a new one without naming an origin replaces
    // OriginOutside.
    copy->SetLongValue(3);
    EXPECT_EQ(copy->Origin(), OriginTaskPool);
}

// A variable set again and again keeps its block where the value fits: each
// value must still read back exactly, whatever came before it.
TEST(VariableForms, EachNewValueReadsExactlyAfterAnyEarlierOne) {
    const std::string longText(300, 'x');
    const std::string hugeText(5000, 'y');
    std::unique_ptr<VARIABLE> v(VARIABLE::Create("Q.col"));
    char raw[6000];
    struct STEP {
        int32_t type;
        std::string bytes;
    };
    // The order swings between long and short values and between types, so leftovers of an earlier
    // value would show: "ab" follows 300 characters, and "short" follows 5000.
    const STEP steps[] = {
        {VarString, longText}, {VarString, "ab"},     {VarBlob, std::string("a\0b", 3)},
        {VarLong, "7"},        {VarString, ""},       {VarDouble, "2.5"},
        {VarString, hugeText}, {VarString, "short"},  {VarBlob, std::string(1, '\0')},
        {VarString, "abc"},
    };
    for (const STEP& step : steps) {
        switch (step.type) {
        case VarString: ASSERT_EQ(v->SetTextValue(step.bytes.c_str(), OriginOutside), 0); break;
        case VarBlob:
            ASSERT_EQ(v->SetBlobValue(step.bytes.data(), static_cast<int32_t>(step.bytes.size())), 0);
            break;
        // The numbers set here must agree with the bytes in the table, which are parsed for the
        // comparison below.
        case VarLong: ASSERT_EQ(v->SetLongValue(7), 0); break;
        case VarDouble: ASSERT_EQ(v->SetDoubleValue(2.5), 0); break;
        }
        EXPECT_EQ(v->Type(), step.type) << step.bytes.substr(0, 8);
        if (step.type == VarString || step.type == VarBlob) {
            EXPECT_EQ(v->Length(), static_cast<int32_t>(step.bytes.size()));
            const int32_t n = v->CopyRawValue(raw, sizeof raw);
            EXPECT_EQ(std::string(raw, n), step.bytes);
        } else {
            // Numbers report length 0, so they are compared by value instead of by bytes.
            EXPECT_EQ(v->Length(), 0);
            EXPECT_EQ(v->DoubleValue(), std::stod(step.bytes));
        }
    }
    // A value taken from the variable's own block, smaller than the kept
    // block allows and larger than it holds.
    ASSERT_EQ(v->SetTextValue(hugeText.c_str()), 0);
    // The source points 4990 characters into the variable's own 5000, leaving 10 and the
    // terminator. The setter must therefore cope with a source that overlaps the block it writes
    // to.
    ASSERT_EQ(v->SetTextValue(reinterpret_cast<const char*>(v->Value()) + 4990), 0);
    EXPECT_EQ(v->Length(), 10);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(v->Value())), std::string(10, 'y'));
    ASSERT_EQ(v->SetTextValue(nullptr), 0);
    EXPECT_EQ(v->Value(), nullptr);
}

TEST(VariableNames, CompareWithoutCaseOfAsciiLettersOnly) {
    std::unique_ptr<VARIABLE> v(VARIABLE::Create("Count"));
    EXPECT_TRUE(v->NameEquals("COUNT"));
    EXPECT_FALSE(v->NameEquals("Coun"));
    // The two bytes differ by 0x20, just as ASCII upper and lower case do, so folding by that bit
    // alone would wrongly make them equal.
    std::unique_ptr<VARIABLE> umlaut(VARIABLE::Create("\xC4"));
    EXPECT_FALSE(umlaut->NameEquals("\xE4"));
    // A variable without a name matches both the empty and the null name.
    std::unique_ptr<VARIABLE> nameless(VARIABLE::Create(nullptr));
    EXPECT_TRUE(nameless->NameEquals(""));
    EXPECT_TRUE(nameless->NameEquals(nullptr));
    EXPECT_EQ(v->Rename("Other"), 0);
    char name[4];
    v->CopyName(name, sizeof name);
    EXPECT_STREQ(name, "Oth");
}

struct CLOCK_CASE {
    int32_t id;
    int32_t type;
    int32_t width;
    const char* text;
};

TEST(ClockVariables, ShowTheClockAtEveryRead) {
    FixedClockScope clock(2024, 3, 5, 9, 7, 2);
    // Ids 9 to 11 show the day after the fixed date, hence "06" for the 5th. Id 12 yields an empty
    // string but still takes on the string type.
    const CLOCK_CASE cases[] = {
        {1, VarLong, 2, "05"},         {2, VarLong, 2, "03"},
        {3, VarLong, 4, "2024"},       {4, VarLong, 2, "09"},
        {5, VarLong, 2, "07"},         {6, VarLong, 2, "02"},
        {7, VarString, 10, "2024-03-05"}, {8, VarString, 8, "09:07:02"},
        {9, VarLong, 2, "06"},         {10, VarLong, 2, "03"},
        {11, VarLong, 4, "2024"},      {12, VarString, 0, ""},
    };
    for (const CLOCK_CASE& c : cases) {
        std::unique_ptr<VARIABLE> v(VARIABLE::Create("clock", c.type, c.id, c.width));
        EXPECT_EQ(Text(*v), c.text) << c.id;
        EXPECT_EQ(v->Type(), c.type) << c.id;
    }

    std::unique_ptr<VARIABLE> day(VARIABLE::Create("Sys.Tomorrow.Day", VarLong, 9, 2));
    std::unique_ptr<VARIABLE> month(VARIABLE::Create("Sys.Tomorrow.Month", VarLong, 10, 2));
    std::unique_ptr<VARIABLE> year(VARIABLE::Create("Sys.Tomorrow.Year", VarLong, 11, 4));
    // The day after the last of December changes day, month and year together, so all three
    // variables must carry over.
    clock.Set(2024, 12, 31, 23, 59, 59);
    EXPECT_EQ(Text(*day) + "." + Text(*month) + "." + Text(*year), "01.01.2025");
    // 2024 is a leap year, so the day after 28 February is the 29th and not 1 March.
    clock.Set(2024, 2, 28, 12, 0, 0);
    EXPECT_EQ(Text(*day), "29");

    // A value set into a clock variable lasts until the next read.
    std::unique_ptr<VARIABLE> today(VARIABLE::Create("Sys.Date.Day", VarLong, 1, 2));
    today->SetLongValue(99);
    // The read fetches the clock's 28 over the 99 set just before.
    EXPECT_EQ(today->LongValue(), 28);
    clock.Set(2024, 2, 29, 12, 0, 0);
    EXPECT_EQ(today->LongValue(), 29);
}

}  // namespace

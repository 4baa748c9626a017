/*
 * Checks the mail header texts against fixed results, mostly from tables of input and expected
 * output. The cases lean on the edges: missing brackets, fields that are too long, words that do
 * not fit and offsets on both sides of UTC. One test replaces the process clock and has to put it
 * back.
 */
#include "actions/mail_header_text.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/clock.h"

namespace {

TEST(MailHeaderText, ParseMailAddressSplitsNameAndAddress) {
    struct CASE {
        const char* text;
        int result;
        const char* name;
        const char* address;
    } cases[] = {
        {"", 0, "", ""},
        {"joe@example.org", 1, "", "joe@example.org"},
        {"Joe Bloggs <joe@example.org>", 1, "Joe Bloggs ", "joe@example.org"},
        {"Joe\t\r<joe@example.org>", 1, "Joe", "joe@example.org"},
        {"<joe@example.org", 1, "", "joe@example.org"},
        {"Joe <a@b> trailing", 1, "Joe ", "a@b"},
    };
    for (const CASE& c : cases) {
        char name[kMailFieldCapacity];
        char address[kMailFieldCapacity];
        EXPECT_EQ(ParseMailAddress(c.text, name, address), c.result) << c.text;
        EXPECT_STREQ(name, c.name) << c.text;
        EXPECT_STREQ(address, c.address) << c.text;
    }
}

TEST(MailHeaderText, LongPartsAreCutToTheirField) {
    std::string longAddress(400, 'a');
    char name[kMailFieldCapacity];
    char address[kMailFieldCapacity];
    ParseMailAddress((std::string(300, 'n') + "<" + longAddress + ">").c_str(), name, address);
    // 300 and 400 characters are both cut to 254, the capacity of 255 less the terminator.
    EXPECT_EQ(std::string(name).size(), 254u);
    EXPECT_EQ(std::string(address).size(), 254u);
}

TEST(MailHeaderText, QEncodeOnlyTextsWithHighBytes) {
    struct CASE {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"Plain Name", "Plain Name"},
        {"J\xF6rg", "=?iso-8859-1?Q?J=F6rg?="},
        {"J\xF6rg a=b_c?", "=?iso-8859-1?Q?J=F6rg_a=3Db=5Fc=3F?="},
        {"a=b c", "a=b c"},
    };
    for (const CASE& c : cases) {
        char out[100];
        EXPECT_EQ(QEncodeHeaderText(c.text, out, sizeof out), 1) << c.text;
        EXPECT_STREQ(out, c.encoded);
    }
}

TEST(MailHeaderText, QEncodeThatDoesNotFitStaysAClosedWord) {
    // 24 holds the opening of 15, two forms of 3, the closing of 2 and the terminator, so three of
    // the five bytes are dropped.
    char out[24];
    EXPECT_EQ(QEncodeHeaderText("\xF6\xF6\xF6\xF6\xF6", out, sizeof out), 0);
    EXPECT_STREQ(out, "=?iso-8859-1?Q?=F6=F6?=");
}

TEST(MailHeaderText, DateHeaderForms) {
    struct CASE {
        int day;
        int32_t offset;
        const char* text;
    } cases[] = {
        {5, 60, "Tue,  5 Mar 2024 09:03:07 +0100"},
        {5, -300, "Tue,  5 Mar 2024 09:03:07 -0500"},
        {15, 60, "Fri,  15 Mar 2024 09:03:07 +0100"},
        {5, 0, "Tue,  5 Mar 2024 09:03:07 -0000"},
        {5, 330, "Tue,  5 Mar 2024 09:03:07 +0530"},
    };
    for (const CASE& c : cases) {
        // The fields run day, month, year, hour, minute, second; the table varies only the day.
        DATE_TIME local = {c.day, 3, 2024, 9, 3, 7, 0};
        char out[64];
        FormatDateHeaderText(local, c.offset, out, sizeof out);
        EXPECT_STREQ(out, c.text);
    }
}

// The offset comes from the local and UTC readings of the process clock.
void EastOfUtc(int local, DATE_TIME* dt) {
    *dt = local != 0 ? DATE_TIME{1, 1, 2024, 0, 30, 0, 0} : DATE_TIME{31, 12, 2023, 22, 30, 0, 0};
}

// Local 00:30 on 1 January against 22:30 UTC on 31 December is two hours, though day, month and
// year all differ. Subtracting the hours alone would give -22.
TEST(MailHeaderText, DateHeaderTakesTheOffsetAcrossMidnight) {
    SetClockForTesting(&EastOfUtc);
    char out[64];
    FormatDateHeader(out, sizeof out);
    // Put back at once, so that later tests do not run on the fixed times.
    SetClockForTesting(nullptr);
    EXPECT_STREQ(out, "Mon,  1 Jan 2024 00:30:00 +0200");
}

TEST(MailHeaderText, PlainAuthArgument) {
    char out[200];
    ASSERT_EQ(PlainAuthArgument("tim", "tanstaaftanstaaf", out, sizeof out), 1);
    // 3 + 1 + 3 + 1 + 16 bytes make 24, which Base64 turns into 32 characters without padding.
    EXPECT_STREQ(out, "dGltAHRpbQB0YW5zdGFhZnRhbnN0YWFm");
    // Credentials longer than a short buffer holds are refused, never cut.
    EXPECT_EQ(PlainAuthArgument("tim", "tanstaaftanstaaf", out, 10), 0);
    EXPECT_STREQ(out, "");
    std::string user(99, 'u');
    std::string password(99, 'p');
    // The 299 bytes of the longest credentials here need 400 characters, more than out could take.
    char wide[512];
    EXPECT_EQ(PlainAuthArgument(user.c_str(), password.c_str(), wide, sizeof wide), 1);
}

TEST(MailHeaderText, BlankLineBreaks) {
    // An array and not a pointer to the literal, because the text is changed in place.
    char text[] = "a\r\nb\nc\r";
    BlankLineBreaks(text);
    EXPECT_STREQ(text, "a  b c ");
}

}  // namespace

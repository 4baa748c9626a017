/*
 * Checks the mail text functions against fixed inputs and exact results, without a connection.
 * Most tests walk a table of cases and compare what lands in a local buffer; others use small
 * buffers to pin where a text is cut. The boundary changes with the clock, so only its form is
 * tested.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "netlib/mail_text.h"

namespace {

// The table covers bare and bracketed addresses, a missing >, text behind the bracket and an empty
// input. Quotes around a name are kept.
TEST(MailText, SplitMailAddress) {
    const struct {
        const char* text;
        const char* name;
        const char* address;
    } cases[] = {
        {"joe@example.test", "", "joe@example.test"},
        {"  joe@example.test\t", "", "joe@example.test"},
        {"Joe Bloggs <joe@example.test>", "Joe Bloggs", "joe@example.test"},
        {" \"J. B.\"  < joe@example.test > tail", "\"J. B.\"", "joe@example.test"},
        {"Joe <joe@example.test", "Joe", "joe@example.test"},
        {"<joe@example.test>", "", "joe@example.test"},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        // Large enough that no table case is cut; the short buffers below test that.
        char name[300], address[300];
        SplitMailAddress(c.text, name, sizeof name, address, sizeof address);
        EXPECT_STREQ(c.name, name) << c.text;
        EXPECT_STREQ(c.address, address) << c.text;
    }
    // Five bytes hold four characters and the terminator, so Joseph becomes Jose, and the address
    // is cut on its own in the same way.
    char name[5], address[5];
    SplitMailAddress("Joseph <joseph@x>", name, sizeof name, address, sizeof address);
    EXPECT_STREQ("Jose", name);
    EXPECT_STREQ("jose", address);
}

// Blank-only text gives an empty result. In the encoded cases a blank becomes =20 and a tab =09,
// while 0x7f passes unchanged. One literal is split after \xdf because the e behind it would be
// read as another hex digit.
TEST(MailText, EncodeHeaderWord) {
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"Monthly report", "Monthly report"},
        {"", ""},
        {"   ", ""},
        {"=?already", "=?iso-8859-1?Q?=3D=3Falready?="},
        {"Gr\xfc\xdf" "e aus K\xf6ln", "=?iso-8859-1?Q?Gr=FC=DFe=20aus=20K=F6ln?="},
        {"a_b?c=d\x7f\xe9", "=?iso-8859-1?Q?a=5Fb=3Fc=3Dd\x7f=E9?="},
        {"tab\there\xe9", "=?iso-8859-1?Q?tab=09here=E9?="},
    };
    for (const auto& c : cases) {
        char out[500];
        EncodeHeaderWord(c.text, out, sizeof out);
        EXPECT_STREQ(c.encoded, out) << c.text;
    }
}

// A long 8-bit text fills the capacity and still ends with a whole escape
// and the closing "?=".
TEST(MailText, EncodeHeaderWordWithinCapacity) {
    // Escaping all 400 bytes would take 1200. After the 15-byte prefix 160 escapes fit, which
    // makes 495, and the closing mark brings the length to 497.
    std::string text(400, '\xe9');
    char out[500];
    EncodeHeaderWord(text.c_str(), out, sizeof out);
    std::string encoded = out;
    EXPECT_LT(encoded.size(), 500u);
    EXPECT_EQ("=E9?=", encoded.substr(encoded.size() - 5));
    // The prefix leaves 5 of 20 bytes, too few for an escape with its closing, so the word is
    // closed empty.
    char small[20];
    EncodeHeaderWord("\xe9\xe9", small, sizeof small);
    EXPECT_STREQ("=?iso-8859-1?Q?" "?=", small);
}

// Covers both signs, offsets with a half hour, the -0000 of a zero offset and the blank that pads
// a one-digit day. The long numbers are the year and, at the end, the minutes east of UTC.
TEST(MailText, DateZoneForms) {
    const struct {
        MAIL_DATE date;
        const char* text;
    } cases[] = {
        {{4, 5, 3, 2026, 9, 7, 3, 330}, "Thu,  5 Mar 2026 09:07:03 +0530"},
        {{0, 28, 12, 2025, 23, 59, 59, 0}, "Sun, 28 Dec 2025 23:59:59 -0000"},
        {{6, 1, 1, 2000, 0, 0, 0, -300}, "Sat,  1 Jan 2000 00:00:00 -0500"},
        {{1, 14, 6, 2027, 12, 0, 0, 120}, "Mon, 14 Jun 2027 12:00:00 +0200"},
        {{2, 9, 9, 2031, 1, 2, 3, -570}, "Tue,  9 Sep 2031 01:02:03 -0930"},
    };
    for (const auto& c : cases) {
        char out[64];
        FormatMailDateParts(&c.date, out, sizeof out);
        EXPECT_STREQ(c.text, out);
    }
}

TEST(MailText, BoundaryForm) {
    char out[50];
    MakeMimeBoundary(out, sizeof out);
    // Nine characters of prefix and eight digits make 17.
    ASSERT_EQ(17u, strlen(out));
    EXPECT_EQ(0, strncmp(out, "Boundary_0000", 13));
    // The span of lower-case hex digits must reach the end of the text, so no other character can
    // follow the prefix.
    EXPECT_EQ(strlen(out + 9), strspn(out + 9, "0123456789abcdef"));
}

}  // namespace

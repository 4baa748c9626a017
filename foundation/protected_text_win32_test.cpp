/*
 * Runs the protected form against the real data protection of the machine: round trips, values
 * that pass through, damaged seals and targets that are too small.
 */
#include "foundation/protected_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(ProtectedText, RoundTripAndNoPlainTextInTheStoredForm) {
    // The last one has only bytes above 0x7F, so the way from char to BYTE and back is covered as
    // well.
    const char* passwords[] = {"geheim", "x", "with blanks and = signs", "\xE4\xF6\xFC\xDF"};
    for (const char* password : passwords) {
        char stored[1024];
        ASSERT_EQ(0, ProtectText(password, stored, sizeof stored)) << password;
        EXPECT_EQ(1, IsProtectedText(stored));
        EXPECT_EQ(std::string::npos, std::string(stored).find(password)) << stored;
        char opened[100];
        ASSERT_EQ(0, UnprotectText(stored, opened, sizeof opened));
        EXPECT_STREQ(password, opened);
    }
}

TEST(ProtectedText, PlainAndBlankValuesPassThrough) {
    char out[100];
    EXPECT_EQ(0, UnprotectText("older plain", out, sizeof out));
    EXPECT_STREQ("older plain", out);
    EXPECT_EQ(0, UnprotectText(nullptr, out, sizeof out));
    EXPECT_STREQ("", out);
    EXPECT_EQ(0, ProtectText("", out, sizeof out));
    EXPECT_STREQ("", out);
}

TEST(ProtectedText, ADamagedSealIsNeverThePassword) {
    char stored[1024];
    ASSERT_EQ(0, ProtectText("geheim", stored, sizeof stored));
    std::string tampered = stored;
    // Another valid digit in the last byte but one keeps the length and the alphabet right, so it
    // is the unsealing that must refuse it.
    tampered[tampered.size() - 3] = tampered[tampered.size() - 3] == '0' ? '1' : '0';
    // The other three stop before that: no digits, an odd count, and letters that are not
    // hexadecimal.
    const std::string cases[] = {tampered, "$&LM&$-", "$&LM&$-abc", "$&LM&$-zz00"};
    for (const std::string& c : cases) {
        char out[100] = "unchanged";
        EXPECT_NE(0, UnprotectText(c.c_str(), out, sizeof out)) << c;
        EXPECT_STREQ("", out) << c;
    }
}

TEST(ProtectedText, TooSmallTargets) {
    char small[40];
    EXPECT_NE(0, ProtectText("geheim", small, sizeof small));
    EXPECT_STREQ("", small);
    char stored[1024];
    ASSERT_EQ(0, ProtectText("geheim", stored, sizeof stored));
    // One byte short: "geheim" needs six characters and a terminator.
    char tiny[6];
    EXPECT_NE(0, UnprotectText(stored, tiny, sizeof tiny));
    EXPECT_STREQ("", tiny);
}

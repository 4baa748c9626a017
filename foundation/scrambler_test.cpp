#include "foundation/scrambler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string KeyWord() {
    char word[300];
    GetScramblerKeyWord(word, sizeof word);
    return word;
}

std::string Scrambled(const std::string& plain, const std::string& key = KeyWord()) {
    std::string text = plain;
    ScramblePassword(key.c_str(), &text[0]);
    return text;
}

std::string Unscrambled(const std::string& scrambled, const std::string& key = KeyWord()) {
    std::string text = scrambled;
    UnscramblePassword(key.c_str(), &text[0]);
    return text;
}

void ExpectRoundTrip(const std::string& plain) {
    std::string scrambled = Scrambled(plain);
    ASSERT_EQ(strlen(scrambled.c_str()), plain.size()) << "a NUL byte appeared";
    ASSERT_EQ(Unscrambled(scrambled), plain);
}

TEST(Scrambler, FixedVectorPinsTheKeyWordAndConstants) {
    // Task pool files written with the built-in word must stay readable:
    // a change to the word or the constants breaks this on purpose.
    EXPECT_EQ(KeyWord(), "Marblewick");
    EXPECT_EQ(ScrambleSeed("Marblewick"), 1057336229u);
    EXPECT_EQ(Scrambled("Secret-42"), "\x67\xA4\xDF\xB7\xB1\x30\x75\x2A\x33");
}

TEST(Scrambler, EverySingleByteAndEveryPairRoundTrips) {
    for (int a = 1; a < 256; ++a) {
        ExpectRoundTrip(std::string(1, static_cast<char>(a)));
        for (int b = 1; b < 256; ++b) {
            ExpectRoundTrip(std::string{static_cast<char>(a), static_cast<char>(b)});
        }
    }
}

TEST(Scrambler, LongTextsOfEveryByteRoundTrip) {
    std::string mixed;
    for (int i = 0; i < 4000; ++i) mixed += static_cast<char>(1 + (i * 37) % 255);
    ExpectRoundTrip(mixed);
    for (int v = 1; v < 256; ++v) ExpectRoundTrip(std::string(2000, static_cast<char>(v)));
}

TEST(Scrambler, StateNeverCollapsesOverLongTexts) {
    // A state that reached 0 would give the key byte 0 from then on and
    // leave the rest of the text as it is. Every window of the scrambled
    // text must still differ from the plain text somewhere.
    const size_t kLength = 3000;
    const size_t kWindow = 48;
    for (int v = 1; v < 256; ++v) {
        std::string plain(kLength, static_cast<char>(v));
        std::string scrambled = Scrambled(plain);
        for (size_t start = 0; start + kWindow <= kLength; start += kWindow) {
            ASSERT_NE(scrambled.substr(start, kWindow), plain.substr(start, kWindow))
                << "byte " << v << " from offset " << start;
        }
    }
}

TEST(Scrambler, SharedPrefixesStayShared) {
    std::string a = Scrambled("common-prefix-one");
    std::string b = Scrambled("common-prefix-two");
    EXPECT_EQ(a.substr(0, 14), b.substr(0, 14));
    EXPECT_NE(a.substr(14), b.substr(14));
}

TEST(Scrambler, EmptyBlankAndNullInputs) {
    EXPECT_EQ(Scrambled(""), "");
    EXPECT_NE(Scrambled("   "), "   ");  // blanks are still scrambled
    char text[] = "secret";
    ScramblePassword(nullptr, text);
    EXPECT_STREQ(text, "secret");
    UnscramblePassword(nullptr, text);
    EXPECT_STREQ(text, "secret");
    ScramblePassword("Marblewick", nullptr);
    UnscramblePassword("Marblewick", nullptr);
}

TEST(ScramblerKeyWord, SettingSelectsTheWordAndBlankRestoresTheBuiltIn) {
    const std::string builtIn = KeyWord();
    const std::string withBuiltIn = Scrambled("password");

    SetScramblerKeyWord("Otherword1");
    EXPECT_EQ(KeyWord(), "Otherword1");
    EXPECT_NE(Scrambled("password"), withBuiltIn);
    EXPECT_EQ(Unscrambled(Scrambled("password")), "password");

    const char* const blanks[] = {nullptr, "", "  \t "};
    for (const char* blank : blanks) {
        SetScramblerKeyWord("Otherword1");
        SetScramblerKeyWord(blank);
        EXPECT_EQ(KeyWord(), builtIn);
        EXPECT_EQ(Scrambled("password"), withBuiltIn);
    }
}

TEST(ScramblerKeyWord, AnyWordGivesAUsableSeed) {
    // The word is a setting, so no word may stall the seed or scramble
    // nothing. "dJMVAUM" folds the accumulator to exactly 0.
    const char* const words[] = {"dJMVAUM", "", "a", "\x01", "\xff\xff\xff\xff",
                                 "zzzzzzzzzzzzzzzzzzzzzzzz"};
    for (const char* word : words) {
        EXPECT_NE(ScrambleSeed(word), 0u) << word;
        std::string plain(500, 'p');
        std::string scrambled = Scrambled(plain, word);
        EXPECT_NE(scrambled.substr(400), plain.substr(400)) << word;
        EXPECT_EQ(Unscrambled(scrambled, word), plain) << word;
    }
    EXPECT_NE(ScrambleSeed(nullptr), 0u);
}

}  // namespace

/*
 * Checks the Base64 functions against known pairs, round trips, exact line layouts and buffers
 * that are too small. The Encode and Decode helpers supply the buffers and return strings, and
 * hand back the raw answer through an optional pointer, so that text and count can be checked
 * apart. Tests about capacity call the functions directly, because they need control over the
 * buffer.
 */
#include "foundation/base64.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The buffer is sized by Base64SizeBound, so every use also exercises that bound. Returning
// out.c_str() cuts the string at the terminator; a missing one would leave '#' characters in the
// result.
std::string Encode(const std::string& source, int lineLength = 0, int tabs = 0,
                   int* result = nullptr) {
    std::string out(Base64SizeBound(static_cast<int>(source.size()), lineLength, tabs), '#');
    int n = Base64Encode(source.data(), static_cast<int>(source.size()), &out[0],
                         static_cast<int>(out.size()), lineLength, tabs);
    if (result) *result = n;
    return out.c_str();
}

// Uses the answered count because decoded bytes may contain NUL. The buffer limits callers to 256
// decoded bytes.
std::string Decode(const char* text, int* result = nullptr) {
    char out[256];
    int n = Base64Decode(text, out, sizeof out);
    if (result) *result = n;
    return n < 0 ? std::string("(overflow)") : std::string(out, static_cast<size_t>(n));
}

TEST(Base64, StandardVectorsBothWays) {
    const char* const vectors[][2] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"abc", "YWJj"},
        {"a", "YQ=="},
    };
    for (const auto& v : vectors) {
        // Starts at -2, which is neither a count nor the failure answer, so a result that was not
        // stored would show.
        int written = -2;
        EXPECT_EQ(Encode(v[0], 0, 0, &written), v[1]);
        EXPECT_EQ(written, static_cast<int>(strlen(v[1])));
        EXPECT_EQ(Decode(v[1]), v[0]);
    }
}

TEST(Base64, EveryByteValueRoundTrips) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    char decoded[256];
    // The lines of 80 make the decoder pass over CR LF, and 256 = 85 * 3 + 1 makes the text end in
    // padding. The target has no spare byte, as decoded output is not terminated.
    EXPECT_EQ(Base64Decode(Encode(bytes, 80).c_str(), decoded, sizeof decoded), 256);
    EXPECT_EQ(std::string(decoded, 256), bytes);
}

TEST(Base64, LinesOfEightyEndInCrLf) {
    int written = 0;
    // 60 bytes make exactly 80 characters, and the break follows at once although nothing comes
    // after it.
    std::string sixty = Encode(std::string(60, 'x'), 80, 0, &written);
    EXPECT_EQ(written, 82);
    EXPECT_EQ(sixty.size(), 82u);
    EXPECT_EQ(sixty.substr(80), "\r\n");
    EXPECT_EQ(sixty.find('\r'), 80u);

    // The 61st byte forms a short group behind the break: 82 + 4 = 86, with no second CR LF.
    std::string sixtyOne = Encode(std::string(61, 'x'), 80, 0, &written);
    EXPECT_EQ(written, 86);
    EXPECT_EQ(sixtyOne.substr(0, 82), sixty);
    EXPECT_EQ(sixtyOne.substr(82), "eA==");

    // 150 bytes make 200 characters, split 80, 80 and 40. The second break stands at 82 + 80 =
    // 162.
    std::string long_ = Encode(std::string(150, 'x'), 80, 0, &written);
    EXPECT_EQ(long_.size(), 82u + 82u + 40u);
    EXPECT_EQ(long_.find("\r\n", 82), 162u);
}

TEST(Base64, TabsIndentEveryFullLineButNotTheLastShortGroup) {
    // The tabs count in the column: with line length 6 one group fills a line.
    int written = 0;
    // Each full line is 2 tabs, 4 characters and CR LF, so 8 + 8 + 4 = 20. The last group also
    // starts a line but gets no tabs.
    EXPECT_EQ(Encode("abcdefg", 6, 2, &written), "\t\tYWJj\r\n\t\tZGVm\r\nZw==");
    EXPECT_EQ(written, 20);
}

TEST(Base64, TooSmallOutputFailsButStaysTerminated) {
    struct Case {
        const char* source;
        int capacity;
        int result;
        const char* written;
    } const cases[] = {
        {"abc", 4, -1, ""},         // a group needs more than 4 bytes left
        {"abc", 5, 4, "YWJj"},      // exactly enough: 4 characters and the terminator
        {"abcd", 5, -1, "YWJj"},    // the last short group needs 5 more
        {"abcdef", 8, -1, "YWJj"},
        {"a", 4, -1, ""},
        {"", 1, 0, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        // The fill makes a write behind the capacity visible; the largest capacity, 8, still
        // leaves bytes to check in the 16.
        memset(out, '#', sizeof out);
        int n = Base64Encode(c.source, static_cast<int>(strlen(c.source)), out, c.capacity, 0, 0);
        EXPECT_EQ(n, c.result) << c.source << " into " << c.capacity;
        EXPECT_STREQ(out, c.written) << c.source << " into " << c.capacity;
        EXPECT_EQ(out[c.capacity], '#');
    }
    EXPECT_EQ(Base64Encode("abc", 3, nullptr, 10, 0, 0), -1);
    // With capacity 0 not even a terminator may be written.
    char one[1] = {'#'};
    EXPECT_EQ(Base64Encode("abc", 3, one, 0, 0, 0), -1);
    EXPECT_EQ(one[0], '#');
}

TEST(Base64, SizeBoundIsEnough) {
    EXPECT_EQ(Base64SizeBound(0, 80, 0), 1);
    EXPECT_EQ(Base64SizeBound(3, 0, 0), 3 * 4 / 3 + 4 + 10);
    // Steps of 7 run through all three remainders by 3 (1, 8, 15 and so on), so whole and short
    // last groups both occur.
    for (int length = 1; length < 400; length += 7) {
        for (int lineLength : {0, 4, 76, 80}) {
            for (int tabs : {0, 3}) {
                std::string source(static_cast<size_t>(length), 'q');
                int n = 0;
                Encode(source, lineLength, tabs, &n);
                ASSERT_GE(n, 0) << length << " " << lineLength << " " << tabs;
            }
        }
    }
}

TEST(Base64, DecodePassesOverForeignCharacters) {
    struct Case {
        const char* text;
        const char* expected;
    } const cases[] = {
        {"YW Jj\r\n", "abc"},
        {"YQ==", "a"},
        {"YQ==YWJj", "a"},   // decoding ends at the padding
        {"Y\xc3Q\x80==", "a"},  // bytes above 127 are not part of the alphabet
        {"Zm8=", "fo"},
        {"YWJ", "ab"},       // a short last group gives what it determines
        {"YW", "a"},
        {"Y", ""},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Decode(c.text), c.expected) << c.text;
    // A null text is answered with 0 before the null target matters.
    EXPECT_EQ(Base64Decode(nullptr, nullptr, 0), 0);
}

TEST(Base64, DecodeIntoTooSmallOutputFails) {
    char out[2];
    EXPECT_EQ(Base64Decode("YWJj", out, 2), -1);
    // Two bytes fit exactly, because no room is kept for a terminator.
    EXPECT_EQ(Base64Decode("YWI=", out, 2), 2);
    EXPECT_EQ(Base64Decode("YQ==", nullptr, 0), -1);
}

}  // namespace

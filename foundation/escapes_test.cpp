/*
 * Pins down both directions of the escape code with tables of inputs and exact outputs, then
 * checks them against each other by a round trip over all nonzero byte values. The helpers
 * Unescaped and Escaped hide the C buffers, so the tables can compare plain strings.
 */
#include "foundation/escapes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

std::string Unescaped(const std::string& text, char escapeChar = '\\') {
    char buffer[256];
    // The extra byte copies the terminator; text must be shorter than the buffer, which is then
    // decoded in place.
    memcpy(buffer, text.c_str(), text.size() + 1);
    UnescapeBackslash(buffer, escapeChar);
    return buffer;
}

TEST(UnescapeBackslash, DecodesEverySequence) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"plain", "plain"},
        {"end\\", "end"},             // a lone escape at the end is dropped
        {"a\\\\b", "a\\b"},
        {"\\a\\t\\n\\r\\q", "\x08\t\n\r\""},
        {"\\x41", "A"},
        {"\\x4", "\\4"},              // too short: the escape alone, the letter dropped
        {"\\d", "\\"},
        {"\\d65", "A"},
        {"\\d 9", "\t"},              // read like ToLong: white space first
        {"\\d-1", "\xff"},            // the low eight bits
        {"\\xg1", "\x01"},            // a non-hex digit counts as 0
        {"\\Q", "\\"},
        {"\\N", "\\"},                // letters are case-sensitive
        {"ab\\x00cd", "ab"},          // a decoded NUL ends the text
    };
    for (const Case& c : cases) EXPECT_EQ(Unescaped(c.in), c.out) << c.in;
}

TEST(UnescapeBackslash, OtherEscapeCharacter) {
    // With '%' as the escape, "%%" gives one '%', the x after it is plain text, "%n" and "%x41"
    // are decoded, and the backslash is an ordinary character.
    EXPECT_EQ(Unescaped("%%x%n%x41\\n", '%'), "%x\nA\\n");
    EXPECT_EQ(Unescaped("\\x41", '\0'), "A");  // NUL means backslash
}

std::string Escaped(const std::string& source, int flags, int capacity = 256) {
    char out[256];
    EscapeBackslash(source.c_str(), out, capacity, flags, '\\');
    return out;
}

TEST(EscapeBackslash, EncodesByFlags) {
    struct Case {
        const char* in;
        int flags;
        const char* out;
    } cases[] = {
        {"  a\"b", 7, "\\x20\\x20a\\qb"},
        {"  a b", 8, "\\x20\\x20a b"},
        {"a b\"", 0, "a b\""},
        {"\\\x08\t\n\r", 0, "\\\\\\a\\t\\n\\r"},
        {"x\ry", 16, "xy"},
        {"\x01\x1f", 0, "\\d01\\d31"},
        {"\x01\x1f", 1, "\\x01\\x1F"},
        {"\xe4\x7f", 0, "\xe4\x7f"},
    };
    for (const Case& c : cases) EXPECT_EQ(Escaped(c.in, c.flags), c.out) << c.in;
}

TEST(EscapeBackslash, StopsWhenTenOrFewerBytesRemain) {
    // After "ab" 10 of the 12 bytes are left, so c is not taken.
    EXPECT_EQ(Escaped("abcdef", 0, 12), "ab");
    EXPECT_EQ(Escaped("abc", 0, 10), "");
    char out[4] = "xyz";
    // Capacity 0 must leave the buffer untouched, without even a terminator; the preset text shows
    // it.
    EscapeBackslash("abc", out, 0, 0, '\\');
    EXPECT_STREQ(out, "xyz");
    EscapeBackslash(nullptr, out, 4, 0, '\\');
    EXPECT_STREQ(out, "");
}

TEST(EscapeBackslash, UnescapeInvertsEveryFlagCombinationButDroppedReturns) {
    std::string all;
    // Starts at 1, since a zero byte would end the C string.
    for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
    all = "  " + all + " ";
    // Stops below 16, the flag that drops carriage returns, because a dropped byte cannot be
    // restored.
    for (int flags = 0; flags < 16; ++flags) {
        // 258 source bytes of at most 4 characters each need 1032, so the capacity limit never
        // cuts the text.
        char out[2048];
        EscapeBackslash(all.c_str(), out, sizeof out, flags, '\\');
        UnescapeBackslash(out, '\\');
        EXPECT_EQ(std::string(out), all) << flags;
    }
}

}  // namespace

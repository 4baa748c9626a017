/*
 * Round trips, pass-through texts and tight buffers of the marked password form are tested here
 * through two helpers that share one key. Both fill their buffer with '#' before the call, so what
 * the function wrote can be told from what it left alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "foundation/marked_password.h"

namespace {

const char kKey[] = "Marblewick";

// The buffer is one byte longer than the capacity passed on; that last '#' must survive, which
// catches a write past the end at every capacity tried.
std::string Marked(const char* plain, int capacity = 4096) {
    std::string out(static_cast<size_t>(capacity) + 1, '#');
    ScrambleToMarkedText(plain, &out[0], capacity, kKey);
    EXPECT_EQ(out[static_cast<size_t>(capacity)], '#');
    return out.c_str();
}

std::string Unmarked(const std::string& text, int capacity = 4096) {
    std::string out(static_cast<size_t>(capacity), '#');
    UnscrambleMarkedText(text.c_str(), &out[0], capacity, kKey);
    return out.c_str();
}

TEST(MarkedPassword, RoundTripsEveryByteValue) {
    std::string plain;
    // Zero is left out because it would end the C string.
    for (int v = 1; v < 256; ++v) plain += static_cast<char>(v);
    std::string marked = Marked(plain.c_str());
    EXPECT_EQ(marked.compare(0, 7, "$&CR&$-"), 0);
    for (unsigned char c : marked.substr(7)) {
        EXPECT_TRUE(c > 32 && c != '"') << "unescaped byte " << int(c);
    }
    EXPECT_EQ(Unmarked(marked), plain);
    EXPECT_EQ(Unmarked(Marked("p@ss word\"")), "p@ss word\"");
}

TEST(MarkedPassword, BlankAndUnmarkedTextsPassThrough) {
    EXPECT_EQ(Marked("   "), "   ");
    EXPECT_EQ(Marked(""), "");
    EXPECT_EQ(Marked(nullptr), "");
    EXPECT_EQ(Unmarked("plain-password"), "plain-password");
    // Without its closing '-' this is only six of the marker's seven characters, so it counts as
    // plain text.
    EXPECT_EQ(Unmarked("$&CR&$"), "$&CR&$");
}

TEST(MarkedPassword, SmallCapacitiesStillTerminate) {
    // Below room for the marker nothing fits; the target still reads as "".
    for (int capacity = 1; capacity < 10; ++capacity) {
        EXPECT_EQ(Marked("secret", capacity), "") << capacity;
    }
    std::string cut = Marked("secret", 12);
    EXPECT_EQ(cut, "$&CR&$-");  // the escapes stop with 10 or fewer bytes left
    char out[4] = {'x', 'x', 'x', '#'};
    UnscrambleMarkedText("plain", out, 3, kKey);
    EXPECT_STREQ(out, "pl");
    EXPECT_EQ(out[3], '#');
    ScrambleToMarkedText("secret", nullptr, 50, kKey);
    UnscrambleMarkedText("secret", nullptr, 50, kKey);
}

}  // namespace

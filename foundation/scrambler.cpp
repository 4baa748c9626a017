#include "foundation/scrambler.h"

#include <mutex>

#include "foundation/strings.h"

namespace {

// Every file written with one set of these values can be read only with the
// same set: change none of them.
const char kBuiltInKeyWord[] = "Marblewick";
constexpr uint32_t kSeedStart = 7;
constexpr uint32_t kSeedAddend = 11;
constexpr uint32_t kSeedLowerBound = 0x01000000u;
constexpr uint32_t kSeedMultiplier = 5;

constexpr int kKeyWordCapacity = 256;

std::mutex g_keyWordLock;
char g_keyWord[kKeyWordCapacity];  // empty: the built-in word

uint8_t KeyByte(uint32_t state) {
    return static_cast<uint8_t>(state ^ (state >> 8) ^ (state >> 16) ^ (state >> 24));
}

// Multiplying by an odd factor keeps an odd state odd, so it can never
// collapse to 0 and leave the rest of a long text unscrambled.
uint32_t NextState(uint32_t state, uint8_t scrambledByte) {
    return state * (2u * scrambledByte + 1u);
}

}  // namespace

void SetScramblerKeyWord(const char* word) {
    std::lock_guard<std::mutex> hold(g_keyWordLock);
    CopyBounded(g_keyWord, IsBlank(word) ? "" : word, kKeyWordCapacity);
}

void GetScramblerKeyWord(char* out, int capacity) {
    std::lock_guard<std::mutex> hold(g_keyWordLock);
    CopyBounded(out, g_keyWord[0] != '\0' ? g_keyWord : kBuiltInKeyWord, capacity);
}

uint32_t ScrambleSeed(const char* keyWord) {
    uint32_t seed = kSeedStart;
    const char* word = keyWord != nullptr ? keyWord : "";
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(word); *p; ++p) {
        seed = seed * *p + kSeedAddend;
    }
    // The key word is a setting; any word must give a seed the loop below
    // can raise, and an odd seed keeps every later state odd.
    seed |= 1u;
    while (seed < kSeedLowerBound) seed *= kSeedMultiplier;
    return seed;
}

void ScramblePassword(const char* keyWord, char* text) {
    if (keyWord == nullptr || text == nullptr) return;
    uint32_t state = ScrambleSeed(keyWord);
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        uint8_t scrambled = static_cast<uint8_t>(*p ^ KeyByte(state));
        if (scrambled != 0) *p = scrambled;
        state = NextState(state, *p);
    }
}

void UnscramblePassword(const char* keyWord, char* text) {
    if (keyWord == nullptr || text == nullptr) return;
    uint32_t state = ScrambleSeed(keyWord);
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) {
        uint8_t scrambled = *p;
        uint8_t key = KeyByte(state);
        if (scrambled != key) *p = static_cast<uint8_t>(scrambled ^ key);
        state = NextState(state, scrambled);
    }
}

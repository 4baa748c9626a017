/*
 * Computes MD4 over one buffer in a single call. Full 64-byte blocks are taken straight from the
 * input, and the remainder is padded in a local tail of one or two blocks. Each block updates the
 * four state words, which are written out as the digest in little-endian order.
 */
#include "ntlm/md4.h"

#include <cstring>

#include "ntlm/md5.h"  // the little-endian word codec is the same

namespace {

// n must lie between 1 and 31, since a shift by 32 is undefined; the tables below use 3 to 19.
inline uint32_t RotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }
// F takes the bits of y where x is 1 and those of z elsewhere; G is the majority of the three, H
// their parity.
inline uint32_t F(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (~x & z); }
inline uint32_t G(uint32_t x, uint32_t y, uint32_t z) { return (x & y) | (x & z) | (y & z); }
inline uint32_t H(uint32_t x, uint32_t y, uint32_t z) { return x ^ y ^ z; }

void Md4Transform(uint32_t state[4], const uint8_t block[64]) {
    uint32_t x[16];
    Md5Decode(x, block, 64);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];

    static const int kRound1[4] = {3, 7, 11, 19};
    for (int i = 0; i < 16; i += 4) {
        // The four steps depend on their order: each uses the words just changed by the steps
        // before it.
        a = RotateLeft(a + F(b, c, d) + x[i], kRound1[0]);
        d = RotateLeft(d + F(a, b, c) + x[i + 1], kRound1[1]);
        c = RotateLeft(c + F(d, a, b) + x[i + 2], kRound1[2]);
        b = RotateLeft(b + F(c, d, a) + x[i + 3], kRound1[3]);
    }
    static const int kRound2[4] = {3, 5, 9, 13};
    for (int i = 0; i < 4; i++) {
        a = RotateLeft(a + G(b, c, d) + x[i] + 0x5a827999, kRound2[0]);
        d = RotateLeft(d + G(a, b, c) + x[i + 4] + 0x5a827999, kRound2[1]);
        c = RotateLeft(c + G(d, a, b) + x[i + 8] + 0x5a827999, kRound2[2]);
        b = RotateLeft(b + G(c, d, a) + x[i + 12] + 0x5a827999, kRound2[3]);
    }
    static const int kRound3[4] = {3, 9, 11, 15};
    // Makes the third round read the words as 0, 8, 4, 12, then 2, 10, 6, 14, then 1, 9, 5, 13,
    // then 3, 11, 7, 15.
    static const int kOrder3[4] = {0, 2, 1, 3};
    for (int k = 0; k < 4; k++) {
        int i = kOrder3[k];
        a = RotateLeft(a + H(b, c, d) + x[i] + 0x6ed9eba1, kRound3[0]);
        d = RotateLeft(d + H(a, b, c) + x[i + 8] + 0x6ed9eba1, kRound3[1]);
        c = RotateLeft(c + H(d, a, b) + x[i + 4] + 0x6ed9eba1, kRound3[2]);
        b = RotateLeft(b + H(c, d, a) + x[i + 12] + 0x6ed9eba1, kRound3[3]);
    }
    // Adding to the old state, not replacing it, chains this block to those before it.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    memset(x, 0, sizeof x);
}

}  // namespace

void Md4Digest(const void* data, uint32_t length, uint8_t digest[16]) {
    uint32_t state[4] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476};
    const uint8_t* input = static_cast<const uint8_t*>(data);
    uint32_t done = 0;
    for (; done + 64 <= length; done += 64) Md4Transform(state, input + done);

    uint8_t tail[128] = {0};
    uint32_t rest = length - done;
    // Skipped for an empty rest, where data may be null.
    if (rest) memcpy(tail, input + done, rest);
    tail[rest] = 0x80;
    // The 0x80 byte and the 8-byte bit count must fit behind the rest. 55 + 1 + 8 is exactly 64; a
    // rest of 56 needs the second block.
    uint32_t tailLength = rest < 56 ? 64 : 128;
    // The length in bits as 64 bits: the shift by 3 drops the top three bits, and the second word
    // keeps them.
    uint32_t bits[2] = {length << 3, length >> 29};
    Md5Encode(tail + tailLength - 8, bits, 8);
    Md4Transform(state, tail);
    if (tailLength == 128) Md4Transform(state, tail + 64);
    Md5Encode(digest, state, 16);
    memset(tail, 0, sizeof tail);
}

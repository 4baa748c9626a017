/*
 * Compares MD4, MD5 and HMAC-MD5 with known results, written as lower-case hexadecimal so that a
 * mismatch can be read in the output. One-call digests are checked first, then MD5 fed in pieces,
 * then the keyed form that is built on MD5.
 */
#include <gtest/gtest.h>

#include <string>

#include "ntlm/hex_test_support.h"
#include "ntlm/hmac_md5.h"
#include "ntlm/md4.h"
#include "ntlm/md5.h"

namespace {

struct DigestCase {
    std::string input;
    const char* md4;
    const char* md5;
};

// The test suites of the two digest definitions share their inputs.
const std::string kEighty = "12345678901234567890123456789012345678901234567890123456789012345678901234567890";
// The lengths reach the padding cases. 62 characters leave no room for the bit count in the same
// block and need a second one; 80 make one full block and a rest of 16.
const DigestCase kDigestCases[] = {
    {"", "31d6cfe0d16ae931b73c59d7e0c089c0", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "bde52cb31de33e46245e05fbdbd6fb24", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "a448017aaf21d8525fc10ae87aa6729d", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "d9130a8164549fe818874806e1c7014b", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "d79e1c308aa5bbcdeea8ed63df412da9",
     "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "043f8582f241db351ce627e153e7f0e4", "d174ab98d277d9f5a5611c2c9f419d9f"},
    {kEighty, "e33b4ddc9c38f2199c3e7b164fcc0536", "57edf4a22be3c955ac49da2e2107b67a"},
};

TEST(Digests, TestSuitesOfMd4AndMd5) {
    for (const DigestCase& c : kDigestCases) {
        uint8_t digest[16];
        Md4Digest(c.input.data(), (uint32_t)c.input.size(), digest);
        // Hex returns a std::string, so this compares the characters and not the pointers. It must
        // come before the MD5 call, which reuses the array.
        EXPECT_EQ(c.md4, Hex(digest, 16)) << "MD4 of '" << c.input << "'";
        Md5Digest(c.input.data(), (uint32_t)c.input.size(), digest);
        EXPECT_EQ(c.md5, Hex(digest, 16)) << "MD5 of '" << c.input << "'";
    }
}

// Feeding in pieces that straddle the 64-byte blocks gives the same digest as
// one call: the buffered tail and the bit count must carry across updates.
TEST(Digests, Md5InPiecesEqualsOneCall) {
    std::string text;
    // 300 bytes make four full blocks and a tail of 44. The alphabet repeats every 26 bytes, which
    // does not divide 64, so neighbouring blocks differ and a swapped or repeated one would show.
    for (int i = 0; i < 300; i++) text += (char)('a' + i % 26);
    uint8_t whole[16];
    Md5Digest(text.data(), (uint32_t)text.size(), whole);
    // 64 keeps each cut on a block edge, 63 and 65 move it by one byte each time, and 1 fills the
    // buffer byte by byte.
    for (uint32_t piece : {1u, 7u, 55u, 56u, 63u, 64u, 65u}) {
        MD5_CONTEXT context;
        Md5Init(&context);
        for (uint32_t at = 0; at < text.size(); at += piece) {
            // The last piece may be shorter: with pieces of 7, 42 of them cover 294 bytes and the
            // last has 6.
            uint32_t n = (uint32_t)std::min<size_t>(piece, text.size() - at);
            Md5Update(&context, text.data() + at, n);
        }
        uint8_t digest[16];
        // Wipes the context, so each piece size needs its own Md5Init.
        Md5Final(digest, &context);
        EXPECT_EQ(Hex(whole, 16), Hex(digest, 16)) << "pieces of " << piece;
    }
}

struct HmacCase {
    std::string key;
    std::string data;
    const char* mac;
};

TEST(Digests, HmacMd5TestCases) {
    // Keys below 64 bytes are padded with zeros, while the 80-byte keys are hashed first. The
    // "Truncation" case compares all 16 bytes of the result, not a shortened one.
    const HmacCase cases[] = {
        {std::string(16, '\x0b'), "Hi There", "9294727a3638bb1c13f48ef8158bfc9d"},
        {"Jefe", "what do ya want for nothing?", "750c783e6ab0b503eaa86e310a5db738"},
        {std::string(16, '\xaa'), std::string(50, '\xdd'), "56be34521d144c88dbb8c733f0e8b3f6"},
        {"\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10\x11\x12\x13\x14\x15"
         "\x16\x17\x18\x19",
         std::string(50, '\xcd'), "697eaf0aca3a3aea3a75164746ffaa79"},
        {std::string(16, '\x0c'), "Test With Truncation", "56461ef2342edc00f9bab995690efd4c"},
        {std::string(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First",
         "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {std::string(80, '\xaa'),
         "Test Using Larger Than Block-Size Key and Larger Than One Block-Size Data",
         "6f630fad67cda0ee1fb1f562db3aa53e"},
    };
    for (const HmacCase& c : cases) {
        uint8_t mac[16];
        HmacMd5(c.key.data(), (uint32_t)c.key.size(), c.data.data(), (uint32_t)c.data.size(), mac);
        EXPECT_EQ(c.mac, Hex(mac, 16)) << c.data;
    }
}

}  // namespace

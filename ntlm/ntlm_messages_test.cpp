/*
 * Checks the NTLM messages at two levels: the byte builders and the parser directly, then the
 * session component that wraps them in Base64. The authenticate tests parse a hex challenge, pass
 * the result to NtlmBuildAuthenticate and find the answer's parts through its own length and
 * offset fields, so they don't depend on the payload's order. Fixed client challenges and times
 * make responses comparable byte for byte; the last test leaves both free and expects two
 * different challenges. A parsed challenge points into its type2 vector, which must therefore
 * outlive the building.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "ntlm/hex_test_support.h"
#include "ntlm/ntlm_messages.h"
#include "ntlm/ntlm_session.h"

namespace {

// The published NTLMv2 example: user "User" of domain "Domain", password
// "Password", client challenge aa..aa and time 0.
const uint8_t kClientChallenge[8] = {0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa, 0xaa};

// The key depends on password, user and domain alone, with no challenge in it. Checked by itself,
// it tells a wrong key from a wrong response in the tests below.
TEST(NtlmMessages, ResponseKeyOfTheExample) {
    uint8_t key[16];
    NtlmOwfV2("Password", "User", "Domain", key);
    EXPECT_EQ("0c868a403bfd7a93a3001ef22ef02e3f", Hex(key, 16));
}

TEST(NtlmMessages, AuthenticateCarriesTheExampleResponses) {
    std::vector<uint8_t> type2 = FromHex(kExampleChallengeHex);
    NTLM_CHALLENGE challenge;
    ASSERT_EQ(NtlmParseOk, NtlmParseChallenge(type2.data(), (uint32_t)type2.size(), &challenge));
    EXPECT_EQ("0123456789abcdef", Hex(challenge.serverChallenge, 8));
    // These 36 bytes come back in ntLength below, since the response carries the server's list.
    EXPECT_EQ(36u, challenge.targetInfoLength);
    EXPECT_FALSE(challenge.hasTimestamp);

    NTLM_CREDENTIALS credentials = {"User", "Domain", "Password", "COMPUTER"};
    uint8_t out[1024];
    int length = NtlmBuildAuthenticate(&challenge, &credentials, kClientChallenge, 0, out, sizeof out);
    // More than 64 bytes means that the fixed fields read below, the last ending at offset 43, lie
    // inside the written message.
    ASSERT_GT(length, 64);
    // Eight bytes of signature with its zero, then the type as a little-endian 32-bit 3. The zeros
    // inside rule out a string comparison.
    EXPECT_EQ(0, memcmp(out, "NTLMSSP\0\3\0\0\0", 12));

    // A field descriptor takes eight bytes: a 16-bit length, a second 16-bit length and a 32-bit
    // offset from the message's start. So the length at 12 has its offset at 16, and the next
    // descriptor starts at 20.
    uint16_t lmLength = Read16(out + 12);
    uint32_t lmOffset = Read32(out + 16);
    ASSERT_EQ(24, lmLength);
    // A 16-byte proof followed by the client challenge, 16 + 8 = 24 bytes.
    EXPECT_EQ("86c35097ac9cec102554764a57cccc19aaaaaaaaaaaaaaaa", Hex(out + lmOffset, 24));

    uint16_t ntLength = Read16(out + 20);
    uint32_t ntOffset = Read32(out + 24);
    // Proof, fixed part of the blob, the server's list and four closing zeros: 84 bytes.
    ASSERT_EQ(16 + 28 + 36 + 4, ntLength);
    EXPECT_EQ("68cd0ab851e51c96aabc927bebef6a1c", Hex(out + ntOffset, 16));
    // The 28 fixed bytes: two version bytes and six reserved ones, the time (8), the client
    // challenge (8) and four more reserved bytes.
    EXPECT_EQ("0101000000000000" "0000000000000000" "aaaaaaaaaaaaaaaa" "00000000",
              Hex(out + ntOffset + 16, 28));

    // Names in Unicode, as the challenge asked.
    uint16_t userLength = Read16(out + 36);
    uint32_t userOffset = Read32(out + 40);
    EXPECT_EQ("5500730065007200", Hex(out + userOffset, userLength));
    ASSERT_LE(userOffset + userLength, (uint32_t)length);
}

// With the server's time in the attribute list the client uses that time and
// sends an empty LMv2 response.
TEST(NtlmMessages, ServerTimestampReplacesTheClientTime) {
    // The list is 16 bytes at offset 0x30: attribute 7 with length 8, the time 11 22 .. 88, then
    // the four-byte end marker.
    std::vector<uint8_t> type2 = FromHex(
        "4e544c4d53535000020000000000000030000000018280a20123456789abcdef"
        "0000000000000000100010003000000007000800112233445566778800000000");
    NTLM_CHALLENGE challenge;
    ASSERT_EQ(NtlmParseOk, NtlmParseChallenge(type2.data(), (uint32_t)type2.size(), &challenge));
    ASSERT_TRUE(challenge.hasTimestamp);
    NTLM_CREDENTIALS credentials = {"u", "", "p", "ws"};
    uint8_t out[512];
    int length = NtlmBuildAuthenticate(&challenge, &credentials, kClientChallenge, 0x0102030405060708ULL,
                                       out, sizeof out);
    ASSERT_GT(length, 0);
    uint32_t lmOffset = Read32(out + 16);
    // 24 zero bytes, printed as 48 digits.
    EXPECT_EQ(std::string(48, '0'), Hex(out + lmOffset, 24));
    uint32_t ntOffset = Read32(out + 24);
    // The time follows the 16-byte proof and the blob's eight version and reserved bytes. The
    // client's own 0x0102030405060708 must not show here.
    EXPECT_EQ("1122334455667788", Hex(out + ntOffset + 16 + 8, 8));
}

// A proxy's challenge whose target name points far outside the message and
// that announces no attribute list: the name reads as empty, and the NTLMv2
// response binds an empty list. In the proxy's own form the name's bytes
// follow at once where a list's fields would be.
TEST(NtlmMessages, TargetNameOutsideTheMessageReadsAsEmpty) {
    // The name claims 12 bytes at offset 0xaaaaaaae. The flags 0x00088205 lack
    // NTLM_NEGOTIATE_TARGET_INFO, and the message ends after 40 bytes, before a list's descriptor;
    // the second form adds eight zero bytes there.
    const std::string shortForm =
        "4e544c4d53535000020000000c000c00aeaaaaaa058208000123456789abcdef0000000000000000";
    // Bytes 40 to 47 are letters of the name. Read as a descriptor they would give a length of
    // 0x4f57 and an offset outside the message, so the clear target info flag has to decide, not
    // the message's size.
    const std::string proxyForm =
        "4e544c4d535350000200000009000900aeaaaaaa06820800ab18368f4e7c0f2c"
        "0000000000003a00574f524b47524f5550";
    for (const std::string& hex : {shortForm, shortForm + "0000000000000000", proxyForm}) {
        std::vector<uint8_t> type2 = FromHex(hex.c_str());
        NTLM_CHALLENGE challenge;
        ASSERT_EQ(NtlmParseOk, NtlmParseChallenge(type2.data(), (uint32_t)type2.size(), &challenge))
            << hex.size();
        EXPECT_EQ(0u, challenge.targetInfoLength);
        NTLM_CREDENTIALS credentials = {"u", "D", "p", "ws"};
        uint8_t out[512];
        int length = NtlmBuildAuthenticate(&challenge, &credentials, kClientChallenge, 0x0102030405060708ULL,
                                           out, sizeof out);
        ASSERT_GT(length, 0);
        // Proof, then the blob: version, reserved, time, client challenge,
        // reserved, an empty list (its end marker) and the closing zeros.
        uint32_t ntLength = Read16(out + 20);
        uint32_t ntOffset = Read32(out + 24);
        EXPECT_EQ(16u + 28u + 4u, ntLength);
        // The client's time is kept, as no server time came: 0x0102030405060708 appears with its
        // low byte first.
        EXPECT_EQ("0101000000000000" "0807060504030201" "aaaaaaaaaaaaaaaa" "00000000" "00000000",
                  Hex(out + ntOffset + 16, 32));
    }
}

struct BadChallenge {
    const char* name;
    const char* hex;
    int result;
};

// Each case breaks one rule the parser has to keep before it reads further. In the wrapping case
// offset 0xfffffffc plus length 8 is 4 in 32 bits, which a plain sum would accept. The overlong
// attribute claims 16 bytes where its list of 8 has 4 left after the attribute's header. The list
// without end marker is 6 bytes long and fully used by one attribute; the zeros after it don't
// belong to it.
TEST(NtlmMessages, MalformedChallengesAreRefused) {
    const BadChallenge cases[] = {
        {"empty", "", NtlmParseTooShort},
        {"cut before the challenge", "4e544c4d5353500002000000000000000000000001828", NtlmParseTooShort},
        {"wrong signature",
         "4e544c4d53535001020000000000000000000000018280a20123456789abcdef0000000000000000",
         NtlmParseBadSignature},
        {"type 1 instead of 2",
         "4e544c4d53535000010000000000000000000000018280a20123456789abcdef0000000000000000",
         NtlmParseWrongType},
        {"target info offset wraps",
         "4e544c4d53535000020000000000000030000000018280a20123456789abcdef"
         "000000000000000008000800fcffffff",
         NtlmParseBadField},
        {"attribute longer than the list",
         "4e544c4d53535000020000000000000030000000018280a20123456789abcdef"
         "00000000000000000800080030000000020010004100420000000000",
         NtlmParseBadTargetInfo},
        {"list without end marker",
         "4e544c4d53535000020000000000000030000000018280a20123456789abcdef"
         "000000000000000006000600300000000200020041000000",
         NtlmParseBadTargetInfo},
        {"short time stamp",
         "4e544c4d53535000020000000000000030000000018280a20123456789abcdef"
         "0000000000000000080008003000000007000400112233440000000000000000",
         NtlmParseBadTargetInfo},
    };
    for (const BadChallenge& c : cases) {
        std::vector<uint8_t> bytes = FromHex(c.hex);
        NTLM_CHALLENGE challenge;
        EXPECT_EQ(c.result, NtlmParseChallenge(bytes.data(), (uint32_t)bytes.size(), &challenge))
            << c.name;
        // The struct starts uninitialised, so a null here shows that the failing parse cleared it.
        EXPECT_EQ(nullptr, challenge.targetInfo) << c.name;
    }
}

// Names follow a 32-byte fixed part as single bytes, hence 32 + 4 + 5 = 41. The two flags must
// agree with the names: an empty name takes no bytes and leaves its flag clear.
TEST(NtlmMessages, NegotiateNamesDomainAndWorkstationOnlyWhenGiven) {
    uint8_t out[256];
    int length = NtlmBuildNegotiate("CORP", "HOST1", out, sizeof out);
    ASSERT_EQ(32 + 4 + 5, length);
    uint32_t flags = Read32(out + 12);
    EXPECT_TRUE(flags & NTLM_OEM_DOMAIN_SUPPLIED);
    EXPECT_TRUE(flags & NTLM_OEM_WORKSTATION_SUPPLIED);
    EXPECT_EQ("CORP", std::string((char*)out + Read32(out + 20), Read16(out + 16)));
    EXPECT_EQ("HOST1", std::string((char*)out + Read32(out + 28), Read16(out + 24)));

    length = NtlmBuildNegotiate("", "", out, sizeof out);
    ASSERT_EQ(32, length);
    flags = Read32(out + 12);
    EXPECT_FALSE(flags & (NTLM_OEM_DOMAIN_SUPPLIED | NTLM_OEM_WORKSTATION_SUPPLIED));
    // 32 + 4 = 36 bytes are needed, so 33 would hold the fixed part but not the whole name.
    EXPECT_EQ(-1, NtlmBuildNegotiate("CORP", "", out, 33));
}

// The component end to end in Base64; the same fixed entropy gives the
// example's proof, and a garbled challenge gives no message at all.
TEST(NtlmSession, Type3FromBase64Challenge) {
    std::vector<uint8_t> type2 = FromHex(kExampleChallengeHex);
    char type2Text[512];
    ASSERT_GT(Base64Encode(type2.data(), (int)type2.size(), type2Text, sizeof type2Text, 0, 0), 0);

    NTLM_SESSION* session = NtlmCreate();
    ASSERT_NE(nullptr, session);
    NtlmSetWorkstation(session, "COMPUTER");
    NtlmSetDomain(session, "Domain");
    char type1[256];
    ASSERT_GT(NtlmGenType1(session, type1, sizeof type1), 0);
    // Twelve Base64 characters are nine bytes: the signature with its zero and the low byte of
    // type 1.
    EXPECT_EQ(0, strncmp(type1, "TlRMTVNTUAAB", 12));

    NtlmSetUser(session, "User");
    NtlmSetPassword(session, "Password");
    NtlmFixEntropy(session, kClientChallenge, 0);
    char type3[1024];
    int n = NtlmGenType3(session, type2Text, type3, sizeof type3);
    ASSERT_GT(n, 0);
    uint8_t bytes[1024];
    int length = Base64Decode(type3, bytes, sizeof bytes);
    ASSERT_GT(length, 64);
    EXPECT_EQ("68cd0ab851e51c96aabc927bebef6a1c", Hex(bytes + Read32(bytes + 24), 16));

    // Only nine bytes, the signature and a type byte of 3, so parsing fails. The text of the
    // earlier success must be gone from type3 afterwards.
    EXPECT_EQ(-1, NtlmGenType3(session, "TlRMTVNTUAAD", type3, sizeof type3));
    EXPECT_STREQ("", type3);
    // The message was longer than 64 bytes, which is over 80 characters in Base64, so 40 can't
    // hold it.
    EXPECT_EQ(-1, NtlmGenType3(session, type2Text, type3, 40));
    EXPECT_STREQ("", type3);
    NtlmRelease(session);
}

// Two messages without fixed entropy must not share their client challenge.
TEST(NtlmSession, FreshClientChallengeEachTime) {
    std::vector<uint8_t> type2 = FromHex(kExampleChallengeHex);
    char type2Text[512];
    Base64Encode(type2.data(), (int)type2.size(), type2Text, sizeof type2Text, 0, 0);
    std::string blobs[2];
    for (std::string& blob : blobs) {
        NTLM_SESSION* session = NtlmCreate();
        ASSERT_NE(nullptr, session);
        NtlmSetUser(session, "User");
        NtlmSetPassword(session, "Password");
        char type3[1024];
        ASSERT_GT(NtlmGenType3(session, type2Text, type3, sizeof type3), 0);
        uint8_t bytes[1024];
        ASSERT_GT(Base64Decode(type3, bytes, sizeof bytes), 64);
        // Skips the 16-byte proof, then version, reserved bytes and time (8 + 8), to reach the
        // client challenge.
        blob = Hex(bytes + Read32(bytes + 24) + 16 + 16, 8);
        NtlmRelease(session);
    }
    EXPECT_NE(blobs[0], blobs[1]);
}

}  // namespace

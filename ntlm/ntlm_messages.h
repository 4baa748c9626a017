// The three NTLM messages in their binary form: the negotiation (type 1) the
// client opens with, the server's challenge (type 2) and the client's
// authentication (type 3) with an NTLMv2 response.
#pragma once

#include <cstdint>

enum : uint32_t {
    NTLM_NEGOTIATE_UNICODE = 0x00000001,
    NTLM_NEGOTIATE_OEM = 0x00000002,
    NTLM_REQUEST_TARGET = 0x00000004,
    NTLM_NEGOTIATE_NTLM = 0x00000200,
    NTLM_OEM_DOMAIN_SUPPLIED = 0x00001000,
    NTLM_OEM_WORKSTATION_SUPPLIED = 0x00002000,
    NTLM_NEGOTIATE_ALWAYS_SIGN = 0x00008000,
    NTLM_NEGOTIATE_EXTENDED_SESSIONSECURITY = 0x00080000,
    NTLM_NEGOTIATE_TARGET_INFO = 0x00800000,
    NTLM_NEGOTIATE_128 = 0x20000000,
    NTLM_NEGOTIATE_56 = 0x80000000,
};

// Results of parsing a challenge.
enum NTLM_PARSE_RESULT {
    NtlmParseOk = 0,
    NtlmParseTooShort = -1,
    NtlmParseBadSignature = -2,
    NtlmParseWrongType = -3,
    NtlmParseBadField = -4,     // a field points outside the message
    NtlmParseBadTargetInfo = -5  // the attribute list is not well formed
};

struct NTLM_CHALLENGE {
    uint32_t flags;
    uint8_t serverChallenge[8];
    const uint8_t* targetInfo;  // inside the parsed message; may be null
    uint32_t targetInfoLength;
    int hasTimestamp;
    uint64_t timestamp;  // the server's time, 100 ns since 1601
};

// Parses a type 2 message of length bytes; on failure *challenge is cleared.
int NtlmParseChallenge(const uint8_t* message, uint32_t length, NTLM_CHALLENGE* challenge);

// Answers the message length, or -1 when out is too small.
int NtlmBuildNegotiate(const char* domain, const char* workstation, uint8_t* out, int capacity);

struct NTLM_CREDENTIALS {
    const char* user;
    const char* domain;
    const char* password;
    const char* workstation;
};

// The NT one-way function of version 2 (the response key).
void NtlmOwfV2(const char* password, const char* user, const char* domain, uint8_t key[16]);

// Answers the message length, or -1 when out is too small. clientChallenge
// must be fresh random bytes; fileTime is the client's time (100 ns since
// 1601), replaced by the server's when the challenge carries one.
int NtlmBuildAuthenticate(const NTLM_CHALLENGE* challenge, const NTLM_CREDENTIALS* credentials,
                          const uint8_t clientChallenge[8], uint64_t fileTime, uint8_t* out,
                          int capacity);

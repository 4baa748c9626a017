// The challenge parser against arbitrary messages; whatever it accepts must
// also be safe to answer.
#include <cstddef>
#include <cstdint>

#include "ntlm/ntlm_messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    NTLM_CHALLENGE challenge;
    if (NtlmParseChallenge(data, static_cast<uint32_t>(size), &challenge) != NtlmParseOk) return 0;
    static const uint8_t kClientChallenge[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    NTLM_CREDENTIALS credentials = {"user", "DOMAIN", "password", "workstation"};
    static uint8_t out[4096];
    NtlmBuildAuthenticate(&challenge, &credentials, kClientChallenge, 0, out, sizeof out);
    NtlmBuildAuthenticate(&challenge, &credentials, kClientChallenge, 0, out, 100);
    return 0;
}

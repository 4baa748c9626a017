// The value of the Proxy-Authorization line for a proxy's challenge, from
// the stored proxy credentials. NTLM needs one more exchange with the proxy
// on the open connection before its value exists.
#pragma once

#include <cstdint>

#include "netlib/buffered_reader.h"

constexpr int32_t kAuthUnknownScheme = (int32_t)0x8007202A;
constexpr int32_t kAuthNoNtlmComponent = (int32_t)0x80070008;

struct PROXY_AUTH_INPUT {
    const char* challenge;    // the stored Proxy-Authenticate text
    const char* target;       // the URL of the request line
    const char* headerSoFar;  // the repeated request without its end
    BUFFERED_READER* reader;  // the open proxy connection (NTLM only)
    const char* workstation;  // this computer's DNS name (NTLM only)
    int32_t timeoutSeconds;
    int64_t now;  // seconds since 1970, for the Digest client nonce
};

// 0; kAuthUnknownScheme; kAuthNoNtlmComponent; or the code of a failed step
// of the NTLM exchange. Without stored credentials the value is "" and the
// answer 0.
int32_t BuildProxyAuthorization(const PROXY_AUTH_INPUT* input, char* value, int32_t capacity);

// The NTLM exchange: sends the request once more with the type 1 message,
// reads the proxy's challenge and answers the type 3 message in out (""
// when the component produced none).
int32_t RunNtlmExchange(BUFFERED_READER* reader, const char* headerSoFar, const char* userName,
                        const char* password, const char* workstation, int32_t timeoutSeconds,
                        char* out, int32_t capacity);

// The text side of proxy authorization: Basic credentials, Digest responses
// with quality of protection "auth", and reading challenge parameters. The
// credentials come in as arguments, so nothing here needs the proxy settings
// or a socket.
#pragma once

#include <cstdint>

// MD5 of the text's bytes as 32 lower-case hexadecimal digits and a NUL.
void Md5HexDigest(const char* text, char digest[33]);

// The quoted value behind the first occurrence of name (any case, also
// inside a longer word); out needs maxLength + 1 bytes and is "" when the
// name or its opening quote is missing.
void GetChallengeParam(const char* challenge, const char* name, char* out, int maxLength);

// Base64 of "user:password" into out; answers 0.
int BasicCredentialsFor(const char* user, const char* password, char* out, int capacity);

// The Digest parameters (behind the scheme word) for the challenge, the
// request target (an absolute URL) and the method's initial taken from the
// request so far; now is the time in seconds since 1970 for the client nonce.
int DigestResponseFor(const char* challenge, const char* target, const char* requestSoFar,
                      const char* user, const char* password, int64_t now, char* out,
                      int capacity);

// The schemes that a stored challenge may name, by its leading word.
enum PROXY_AUTH_SCHEME { ProxyAuthUnknown = 0, ProxyAuthBasic, ProxyAuthNtlm, ProxyAuthDigest };
PROXY_AUTH_SCHEME ProxyAuthSchemeOf(const char* challenge);

// What a debug text shows in place of an authorization value or message.
extern const char kMaskedSecret[];

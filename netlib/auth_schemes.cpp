/*
 * Turns a proxy's challenge and a user's credentials into authorization text. ProxyAuthSchemeOf
 * tells the scheme; Basic encodes one joined pair, while Digest pulls quoted parameters out of the
 * challenge and chains MD5 hashes over them. Work happens in fixed local buffers and no state is
 * kept between calls. Null credentials count as "", and both builders return 0 whatever the input.
 */
#include "netlib/auth_schemes.h"

#include <cstring>

#include "foundation/base64.h"
#include "foundation/strings.h"
#include "ntlm/md5.h"

const char kMaskedSecret[] = "********";

namespace {

// Lengthens the client nonce text only; it carries no meaning.
const char kClientNonceFiller[] = "vaneNcnc";

const int kHashInputCapacity = 500;
// These limits count characters without the NUL, so the buffers are one byte larger.
const int kRealmMax = 200;
const int kNonceMax = 100;
const int kOpaqueMax = 100;

// Only text is lowered, so word must already be in lower case. If text ends first, its NUL differs
// from the next letter and ends the loop: "Bas" does not match "basic".
int StartsWithNoCase(const char* text, const char* word) {
    for (; *word; word++, text++) {
        char a = *text, b = *word;
        if (a >= 'A' && a <= 'Z') a += 32;
        if (a != b) return 0;
    }
    return 1;
}

const char* FindNoCase(const char* text, const char* word) {
    if (!*word) return text;
    for (; *text; text++)
        if (StartsWithNoCase(text, word)) return text;
    return nullptr;
}

// The path of scheme://host/path: the first "/" from the ninth character on.
const char* UriOf(const char* target) {
    if (!target) return "";
    size_t length = strlen(target);
    if (length < 8) return "";
    const char* slash = strchr(target + 8, '/');
    return slash ? slash : "";
}

const char* MethodOf(const char* requestSoFar) {
    // The first letter alone decides, and a null or empty request counts as GET.
    char initial = requestSoFar ? requestSoFar[0] : 0;
    if (initial == 'P') return "POST";
    if (initial == 'H') return "HEAD";
    return "GET";
}

}  // namespace

void Md5HexDigest(const char* text, char digest[33]) {
    if (!text) text = "";
    uint8_t bytes[16];
    Md5Digest(text, (uint32_t)strlen(text), bytes);
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 16; i++) {
        // The high half of the byte comes first: 0x9C becomes "9c".
        digest[2 * i] = digits[bytes[i] >> 4];
        digest[2 * i + 1] = digits[bytes[i] & 15];
    }
    digest[32] = 0;
}

void GetChallengeParam(const char* challenge, const char* name, char* out, int maxLength) {
    out[0] = 0;
    if (!challenge || !name) return;
    char lowered[64];
    // The name is lowered here because the comparison lowers only the challenge side.
    CopyBounded(lowered, name, sizeof lowered);
    for (char* p = lowered; *p; p++)
        if (*p >= 'A' && *p <= 'Z') *p += 32;
    const char* at = FindNoCase(challenge, lowered);
    if (!at) return;
    const char* quote = strchr(at, '"');
    if (!quote) return;
    const char* start = quote + 1;
    int length = 0;
    while (start[length] && start[length] != '"' && length < maxLength) length++;
    memcpy(out, start, (size_t)length);
    out[length] = 0;
}

int BasicCredentialsFor(const char* user, const char* password, char* out, int capacity) {
    char pair[kHashInputCapacity];
    FormatBounded(pair, sizeof pair, "%s:%s", user ? user : "", password ? password : "");
    Base64Encode(pair, (int)strlen(pair), out, capacity, 0, 0);
    memset(pair, 0, sizeof pair);
    return 0;
}

int DigestResponseFor(const char* challenge, const char* target, const char* requestSoFar,
                      const char* user, const char* password, int64_t now, char* out,
                      int capacity) {
    if (!user) user = "";
    if (!password) password = "";
    char realm[kRealmMax + 1], nonce[kNonceMax + 1], opaque[kOpaqueMax + 1];
    GetChallengeParam(challenge, "realm", realm, kRealmMax);
    GetChallengeParam(challenge, "nonce", nonce, kNonceMax);
    GetChallengeParam(challenge, "opaque", opaque, kOpaqueMax);
    const char* uri = UriOf(target);

    char input[kHashInputCapacity];
    char cnonce[33], ha1[33], ha2[33], response[33];
    // The client nonce depends on user and second alone, so two calls within the same second
    // produce the same one.
    FormatBounded(input, sizeof input, "%s:%08lld:%s", user, (long long)now, kClientNonceFiller);
    Md5HexDigest(input, cnonce);
    // The realm hashed here is the one sent back below, already cut to its limit, so that the
    // proxy can pair the hash with the field it receives.
    FormatBounded(input, sizeof input, "%s:%s:%s", user, realm, password);
    Md5HexDigest(input, ha1);
    memset(input, 0, sizeof input);
    FormatBounded(input, sizeof input, "%s:%s", MethodOf(requestSoFar), uri);
    Md5HexDigest(input, ha2);
    // The nonce count is fixed at 1 and formatted as "00000001" here and in the output. The two
    // must stay alike, as must "auth" and the qop field, because the proxy recomputes the hash
    // from the fields.
    FormatBounded(input, sizeof input, "%s:%s:%08d:%s:%s:%s", ha1, nonce, 1, cnonce, "auth", ha2);
    Md5HexDigest(input, response);

    FormatBounded(out, capacity,
                  "username=\"%s\", realm=\"%s\", nonce=\"%s\", uri=\"%s\", response=\"%s\", "
                  "qop=auth, nc=%08d, cnonce=\"%s\"",
                  user, realm, nonce, uri, response, 1, cnonce);
    // The opaque value is echoed only if the challenge carried one; it goes last, after the
    // cnonce.
    if (opaque[0]) {
        AppendBounded(out, ", opaque=\"", capacity);
        AppendBounded(out, opaque, capacity);
        AppendBounded(out, "\"", capacity);
    }
    return 0;
}

// Compares just the start of the challenge, so parameters behind the scheme word play no part.
PROXY_AUTH_SCHEME ProxyAuthSchemeOf(const char* challenge) {
    if (!challenge) return ProxyAuthUnknown;
    if (StartsWithNoCase(challenge, "basic")) return ProxyAuthBasic;
    if (StartsWithNoCase(challenge, "ntlm")) return ProxyAuthNtlm;
    if (StartsWithNoCase(challenge, "digest")) return ProxyAuthDigest;
    return ProxyAuthUnknown;
}

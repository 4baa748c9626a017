/*
 * Exercises the authorization text functions with fixed inputs, from the plain MD5 digest up to
 * complete Digest responses. Known digests and encodings are compared directly. A Digest response
 * is instead parsed back into its fields, and its hash is computed again from them, so the check
 * doesn't depend on how the client nonce is made. The remaining cases cover missing parameters and
 * the length limits.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "netlib/auth_schemes.h"

namespace {

// Reads the name=value and name="value" pairs of a Digest response.
std::map<std::string, std::string> DigestFields(const std::string& text) {
    std::map<std::string, std::string> fields;
    size_t at = 0;
    while (at < text.size()) {
        size_t eq = text.find('=', at);
        // Text without a further "=" holds no more pairs, which ends the loop.
        if (eq == std::string::npos) break;
        std::string name = text.substr(at, eq - at);
        std::string value;
        size_t next;
        // A quoted value runs to its closing quote, so a comma inside it doesn't split the pair.
        // The helper expects that quote to exist and is thus unfit for output cut in the middle of
        // a value.
        if (text[eq + 1] == '"') {
            size_t close = text.find('"', eq + 2);
            value = text.substr(eq + 2, close - eq - 2);
            next = close + 1;
        } else {
            // Bare values such as qop=auth end at the comma, or at the end of the text for a last
            // pair.
            next = text.find(',', eq);
            if (next == std::string::npos) next = text.size();
            value = text.substr(eq + 1, next - eq - 1);
        }
        fields[name] = value;
        // Steps over the ", " between pairs; npos means that nothing follows.
        at = text.find_first_not_of(", ", next);
        if (at == std::string::npos) break;
    }
    return fields;
}

std::string Md5Hex(const std::string& text) {
    char digest[33];
    Md5HexDigest(text.c_str(), digest);
    return digest;
}

TEST(AuthSchemes, Md5HexIsLowerCase) {
    // These are the well-known digests of "abc" and of the empty text; both contain letters, so
    // upper-case output would fail.
    EXPECT_EQ("900150983cd24fb0d6963f7d28e17f72", Md5Hex("abc"));
    EXPECT_EQ("d41d8cd98f00b204e9800998ecf8427e", Md5Hex(""));
}

TEST(AuthSchemes, SchemeByLeadingWord) {
    const struct {
        const char* challenge;
        PROXY_AUTH_SCHEME scheme;
    } cases[] = {
        {"Basic realm=\"x\"", ProxyAuthBasic}, {"BASIC", ProxyAuthBasic},
        {"NTLM", ProxyAuthNtlm},               {"ntlm TlRMTVNTUAAC", ProxyAuthNtlm},
        {"Digest realm=\"x\"", ProxyAuthDigest}, {"Negotiate", ProxyAuthUnknown},
        {"", ProxyAuthUnknown},                {"Bas", ProxyAuthUnknown},
    };
    for (const auto& c : cases) EXPECT_EQ(c.scheme, ProxyAuthSchemeOf(c.challenge)) << c.challenge;
    // Null is tried apart from the table because a failing row prints its challenge.
    EXPECT_EQ(ProxyAuthUnknown, ProxyAuthSchemeOf(nullptr));
}

TEST(AuthSchemes, BasicIsBase64OfUserColonPassword) {
    char out[100];
    EXPECT_EQ(0, BasicCredentialsFor("Aladdin", "open sesame", out, sizeof out));
    EXPECT_STREQ("QWxhZGRpbjpvcGVuIHNlc2FtZQ==", out);
    // Long credentials give one line without breaks.
    std::string user(300, 'u');
    char longOut[1000];
    // "u" 300 times, the colon and "p" make 302 bytes, which encode to 404 characters. That is
    // well past the 76 at which MIME Base64 breaks its lines.
    BasicCredentialsFor(user.c_str(), "p", longOut, sizeof longOut);
    EXPECT_EQ(std::string::npos, std::string(longOut).find('\n'));
}

TEST(AuthSchemes, ChallengeParameters) {
    const struct {
        const char* challenge;
        const char* name;
        int max;
        const char* value;
    } cases[] = {
        {"Digest realm=\"Proxy\", nonce=\"abc\"", "nonce", 100, "abc"},
        {"Digest REALM=\"Proxy\"", "realm", 100, "Proxy"},
        {"Digest realm=\"unterminated", "realm", 100, "unterminated"},
        {"Digest realm=\"Proxy\"", "opaque", 100, ""},
        {"Digest realm=Proxy", "realm", 100, ""},
        {"Digest realm=\"abcdef\"", "realm", 3, "abc"},
        // The name is found anywhere, also inside a longer word.
        {"Digest xnonce=\"first\", nonce=\"second\"", "nonce", 100, "first"},
    };
    for (const auto& c : cases) {
        // Room for the largest limit in the table, 100 characters, and the NUL.
        char out[101];
        GetChallengeParam(c.challenge, c.name, out, c.max);
        EXPECT_STREQ(c.value, out) << c.challenge;
    }
}

// The response is checked the way the proxy checks it, from the fields it
// receives: a wrong method, uri, counter form or field order of the hash
// inputs would fail here.
TEST(AuthSchemes, DigestResponseVerifiesAtTheProxy) {
    const struct {
        const char* request;
        const char* method;
    } methods[] = {{"GET http://h/", "GET"}, {"POST http://h/", "POST"}, {"HEAD http://h/", "HEAD"},
                   {"", "GET"}};
    // The last row has an empty request, which must be hashed as GET.
    for (const auto& m : methods) {
        char out[1000];
        const char* challenge = "Digest realm=\"Squid proxy\", nonce=\"MTIzNDU2\", qop=\"auth\"";
        // The target has a port and a query: the uri has to drop the host with its port and keep
        // the query.
        ASSERT_EQ(0, DigestResponseFor(challenge, "http://origin.test:8080/dir/index.html?q=1",
                                       m.request, "CORP\\joe", "s3cret", 1700000000, out,
                                       sizeof out));
        std::map<std::string, std::string> f = DigestFields(out);
        EXPECT_EQ("CORP\\joe", f["username"]);
        EXPECT_EQ("Squid proxy", f["realm"]);
        EXPECT_EQ("/dir/index.html?q=1", f["uri"]);
        EXPECT_EQ("auth", f["qop"]);
        EXPECT_EQ("00000001", f["nc"]);
        EXPECT_EQ(32u, f["cnonce"].size());
        // Both inner hashes are built here from clear text, so an error in the code's own inputs
        // can't cancel itself out.
        std::string ha1 = Md5Hex("CORP\\joe:Squid proxy:s3cret");
        std::string ha2 = Md5Hex(std::string(m.method) + ":/dir/index.html?q=1");
        // The client nonce is taken from the response, as a proxy would do, while nonce and count
        // are written out as expected.
        EXPECT_EQ(Md5Hex(ha1 + ":MTIzNDU2:00000001:" + f["cnonce"] + ":auth:" + ha2), f["response"])
            << m.method;
        // Without an opaque parameter the text must end in the closing quote of the cnonce, with
        // no separator behind it.
        EXPECT_EQ('"', std::string(out).back());
        EXPECT_EQ(0u, f.count("opaque"));
    }
}

TEST(AuthSchemes, DigestOpaqueAndLongRealm) {
    char out[1000];
    DigestResponseFor("Digest realm=\"r\", nonce=\"n\", opaque=\"5ccc069c\"", "http://h/x", "GET", "u",
                      "p", 1, out, sizeof out);
    std::string text = out;
    // The expected tail, from its comma to the closing quote, is 19 characters long.
    EXPECT_EQ(", opaque=\"5ccc069c\"", text.substr(text.size() - 19));

    std::string realm(250, 'r');
    std::string challenge = "Digest realm=\"" + realm + "\", nonce=\"n\"";
    DigestResponseFor(challenge.c_str(), "http://h/x", "GET", "u", "p", 1, out, sizeof out);
    // Of the 250 characters, 200 remain, the limit for a realm.
    EXPECT_EQ(std::string(200, 'r'), DigestFields(out)["realm"]);

    // A target without a path past the host gives an empty uri.
    DigestResponseFor("Digest realm=\"r\"", "http://h", "GET", "u", "p", 1, out, sizeof out);
    EXPECT_EQ("", DigestFields(out)["uri"]);
    // The output stays within its capacity.
    char small[40];
    DigestResponseFor("Digest realm=\"r\"", "http://h/x", "GET", "u", "p", 1, small, sizeof small);
    // 40 bytes hold 39 characters and the NUL, so the cut text fills the buffer completely.
    EXPECT_EQ(39u, std::string(small).size());
}

}  // namespace

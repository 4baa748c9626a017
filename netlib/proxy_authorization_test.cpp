/*
 * Checks the authorization value for each scheme, and the NTLM exchange against streams that play
 * the proxy. Install puts credentials into the process-wide settings, and Authorize then builds a
 * value from them with a fixed request, workstation and time. The settings outlive a test, so each
 * test that calls Authorize installs its own credentials first. The exchange test recomputes the
 * NTLM proof as a server would, while the last two tests call RunNtlmExchange directly for a long
 * request and a refused send.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "foundation/base64.h"
#include "netlib/debug_capture_test_support.h"
#include "netlib/proxy_authorization.h"
#include "netlib/proxy_settings.h"
#include "netlib/failing_send_test_support.h"
#include "netlib/scripted_stream.h"
#include "ntlm/hex_test_support.h"
#include "ntlm/hmac_md5.h"
#include "ntlm/ntlm_messages.h"

namespace {

// Mode 1 does not call the script detection, so none is passed.
void Install(const char* user, const char* password) {
    NETVANE_PROXY_CONFIG config = {};
    config.ProxyMode = 1;
    config.ProxyHost = "127.0.0.1";
    config.ProxyUser = user;
    config.ProxyPassword = password;
    InstallProxySettings(&config, nullptr);
}

// A null stream serves Basic, Digest and unknown schemes, which do not use the reader. The fixed
// time stands in for the clock that feeds the Digest client nonce.
int32_t Authorize(const char* challenge, NET_STREAM* stream, char* value, int32_t capacity) {
    BUFFERED_READER reader(stream);
    PROXY_AUTH_INPUT input = {challenge, "http://origin.test/a/b", "GET http://origin.test/a/b HTTP/1.0\r\nHost: origin.test\r\n",
                              &reader, "ws1.corp.test", 1, 1700000000};
    return BuildProxyAuthorization(&input, value, capacity);
}

TEST(ProxyAuthorization, SchemesAndMissingCredentials) {
    Install("Aladdin", "open sesame");
    char value[1000];
    ASSERT_EQ(0, Authorize("Basic realm=\"proxy\"", nullptr, value, sizeof value));
    EXPECT_STREQ("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ==", value);
    ASSERT_EQ(0, Authorize("Digest realm=\"r\", nonce=\"n\"", nullptr, value, sizeof value));
    EXPECT_EQ(0, strncmp(value, "Digest username=\"Aladdin\", realm=\"r\", nonce=\"n\", uri=\"/a/b\"", 58));
    EXPECT_EQ(kAuthUnknownScheme, Authorize("Negotiate", nullptr, value, sizeof value));
    EXPECT_EQ(kAuthUnknownScheme, Authorize("", nullptr, value, sizeof value));

    // Null and "" are tried for the user and for the password, since both forms count as missing.
    const char* missing[][2] = {{nullptr, "pw"}, {"", "pw"}, {"user", nullptr}, {"user", ""}};
    for (auto& m : missing) {
        Install(m[0], m[1]);
        // Filled with x so that the check below proves all 1000 bytes were zeroed and not just the
        // first.
        memset(value, 'x', sizeof value);
        EXPECT_EQ(0, Authorize("Basic realm=\"proxy\"", nullptr, value, sizeof value));
        EXPECT_EQ(std::string(sizeof value, '\0'), std::string(value, sizeof value));
    }
}

// Keeps the low byte of each little-endian pair, which is enough for the ASCII names used here.
std::string Utf16(const uint8_t* p, int bytes) {
    std::string text;
    for (int i = 0; i < bytes; i += 2) text += (char)p[i];
    return text;
}

// The whole exchange against a scripted proxy, checked the way the proxy
// checks the answer: the proof must verify with the password.
TEST(ProxyAuthorization, NtlmExchangeOnTheOpenConnection) {
    Install("CORP\\joe", "s3cret");
    std::vector<uint8_t> type2 = FromHex(kExampleChallengeHex);
    char type2Text[400];
    Base64Encode(type2.data(), (int)type2.size(), type2Text, sizeof type2Text, 0, 0);
    // Content-Length matches the five bytes of "abcde", so a complete drain leaves nothing in the
    // stream.
    std::string answer = std::string("HTTP/1.0 407 Proxy Authentication Required\r\n"
                                     "Proxy-Authenticate: NTLM ") +
                         type2Text + "\r\nContent-Length: 5\r\n\r\nabcde";
    SCRIPTED_STREAM stream;
    stream.Bytes(answer);
    // Must exist before Authorize runs, or the debug lines of the exchange would be missed.
    DEBUG_CAPTURE debug;
    char value[1000];
    ASSERT_EQ(0, Authorize("NTLM", &stream, value, sizeof value));
    EXPECT_EQ(0u, stream.Unread().size());  // the 407's body is gone before the next answer

    const std::string& sent = stream.sent();
    // The last 12 characters are the start of the type 1 message; the masked debug line further
    // down cuts them off again.
    const std::string head = "GET http://origin.test/a/b HTTP/1.0\r\nHost: origin.test\r\nProxy-Authorization: NTLM TlRMTVNTUAAB";
    ASSERT_EQ(head, sent.substr(0, head.size()));
    EXPECT_EQ("\r\n\r\n", sent.substr(sent.size() - 4));

    ASSERT_EQ(0, strncmp(value, "NTLM TlRMTVNTUAAD", 17));
    uint8_t type3[1000];
    // Skips the five characters of "NTLM " to reach the Base64 text.
    int length = Base64Decode(value + 5, type3, sizeof type3);
    // The fixed fields read below end at byte 52, so this length keeps those reads inside the
    // decoded message.
    ASSERT_GT(length, 64);
    // Each name is found by a length and an offset in the message: 28 and 32 for the domain, 36
    // and 40 for the user, 44 and 48 for the workstation. CORP and joe arriving apart also proves
    // the split at the backslash.
    EXPECT_EQ("CORP", Utf16(type3 + Read32(type3 + 32), Read16(type3 + 28)));
    EXPECT_EQ("joe", Utf16(type3 + Read32(type3 + 40), Read16(type3 + 36)));
    EXPECT_EQ("ws1.corp.test", Utf16(type3 + Read32(type3 + 48), Read16(type3 + 44)));
    // The NTLMv2 response starts with the 16 byte proof, and the client's data follows it.
    const uint8_t* nt = type3 + Read32(type3 + 24);
    int ntLength = Read16(type3 + 20);
    // The proof covers the server challenge, bytes 24 to 31 of the type 2 message, followed by the
    // client's data. It is therefore recomputed over exactly these two pieces.
    std::vector<uint8_t> proofInput(type2.begin() + 24, type2.begin() + 32);
    proofInput.insert(proofInput.end(), nt + 16, nt + ntLength);
    uint8_t key[16], proof[16];
    // The key depends on password, user and domain together, so a wrong split of the name would
    // also break the proof.
    NtlmOwfV2("s3cret", "joe", "CORP", key);
    HmacMd5(key, 16, proofInput.data(), (uint32_t)proofInput.size(), proof);
    EXPECT_EQ(0, memcmp(proof, nt, 16));

    // No debug text carries the password or either message.
    std::string texts = debug.joined();
    // The password, the type 1 start and the type 3 text are each searched for, as each has its
    // own way into the log.
    EXPECT_EQ(std::string::npos, texts.find("s3cret"));
    EXPECT_EQ(std::string::npos, texts.find("TlRMTVNTUAAB"));
    EXPECT_EQ(std::string::npos, texts.find(value + 5));
    // The carrier is shown as it went out, its message starred.
    EXPECT_EQ(1, (int)std::count(debug.texts().begin(), debug.texts().end(),
                                 "Sending HTTP NTLM challenge: " + head.substr(0, head.size() - 12) +
                                     "********\r\n\r\n"));
    EXPECT_NE(std::string::npos, texts.find("Waiting for NTLM response"));
    EXPECT_NE(std::string::npos, texts.find("NTLM type3 Msg: "));
}

// A long request is sent whole: its empty line must reach the proxy.
TEST(ProxyAuthorization, NtlmCarrierIsNotCut) {
    Install("joe", "pw");
    // With 700 characters of path, a carrier held in a small fixed buffer would lose its end.
    std::string header = "GET http://origin.test/" + std::string(700, 'p') + " HTTP/1.0\r\n";
    SCRIPTED_STREAM stream;
    // The answer has neither a Proxy-Authenticate line nor a body.
    stream.Bytes("HTTP/1.0 407 x\r\n\r\n");
    char value[1000];
    BUFFERED_READER reader(&stream);
    RunNtlmExchange(&reader, header.c_str(), "joe", "pw", "ws", 1, value, sizeof value);
    EXPECT_EQ(header, stream.sent().substr(0, header.size()));
    EXPECT_EQ("\r\n\r\n", stream.sent().substr(stream.sent().size() - 4));
    // No NTLM challenge in the answer: no type 3 message, yet no failure.
    EXPECT_STREQ("", value);
}

TEST(ProxyAuthorization, NtlmFailedStepsAnswerTheirCodes) {
    // The send is the first step that can reach the proxy, so its code must come back unchanged
    // with no answer read.
    FAILING_SEND_STREAM refusing(0, 10053);
    char value[1000];
    BUFFERED_READER reader(&refusing);
    EXPECT_EQ(10053, RunNtlmExchange(&reader, "GET / HTTP/1.0\r\n", "u", "p", "ws", 1, value, sizeof value));
}

}  // namespace

#include "netlib/proxy_authorization.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/strings.h"
#include "netlib/auth_schemes.h"
#include "netlib/debug_log.h"
#include "netlib/http_body.h"
#include "netlib/http_header.h"
#include "netlib/proxy_settings.h"
#include "netlib/request_text.h"
#include "netlib/stream_io.h"
#include "ntlm/ntlm_session.h"

namespace {

// An NTLM type 3 message carries the proxy's target information back and
// outgrows 1000 bytes for a domain with long names; no value can be longer
// than the request that carries it.
constexpr int kSchemeCapacity = kRequestCapacity;
// 100 characters and the terminator, for the domain and the user alike.
constexpr int kNamePartCapacity = 101;

// Lets each early return of the exchange release the session.
struct SessionRelease {
    void operator()(NTLM_SESSION* session) const { NtlmRelease(session); }
};

// The carrier comes from malloc, so it must go back through free and not delete.
struct FreeText {
    void operator()(char* p) const { free(p); }
};

// DOMAIN\user: the domain in front of the first backslash, if any.
void SplitDomainUser(const char* name, char* domain, char* user) {
    // "CORP\joe" gives CORP and joe. A further backslash stays in the user: "a\b\c" gives a and
    // b\c.
    const char* slash = strchr(name, '\\');
    if (!slash) {
        domain[0] = 0;
        CopyBounded(user, name, kNamePartCapacity);
        return;
    }
    int length = (int)(slash - name);
    // A longer domain is cut to its first 100 characters, which leaves room for the terminator
    // written below.
    if (length > kNamePartCapacity - 1) length = kNamePartCapacity - 1;
    memcpy(domain, name, (size_t)length);
    domain[length] = 0;
    CopyBounded(user, slash + 1, kNamePartCapacity);
}

}  // namespace

int32_t RunNtlmExchange(BUFFERED_READER* reader, const char* headerSoFar, const char* userName,
                        const char* password, const char* workstation, int32_t timeoutSeconds,
                        char* out, int32_t capacity) {
    if (capacity > 0) out[0] = 0;
    std::unique_ptr<NTLM_SESSION, SessionRelease> session(NtlmCreate());
    if (!session) return kAuthNoNtlmComponent;
    char domain[kNamePartCapacity], user[kNamePartCapacity];
    SplitDomainUser(userName ? userName : "", domain, user);

    NtlmSetWorkstation(session.get(), workstation);
    NtlmSetDomain(session.get(), domain);
    char type1[kSchemeCapacity];
    NtlmGenType1(session.get(), type1, sizeof type1);

    // Built to its full length: a cut carrier would lose the empty line that
    // ends it and leave the proxy waiting for the rest of the request.
    if (!headerSoFar) headerSoFar = "";
    static const char kLine[] = "Proxy-Authorization: NTLM ";
    size_t carrierLength = strlen(headerSoFar) + sizeof kLine + strlen(type1) + 4;
    std::unique_ptr<char, FreeText> carrier(static_cast<char*>(malloc(carrierLength)));
    if (!carrier) return 14;
    FormatBounded(carrier.get(), (int)carrierLength, "%s%s%s\r\n\r\n", headerSoFar, kLine, type1);
    DebugLog("Sending HTTP NTLM challenge: %s%s%s\r\n\r\n", headerSoFar, kLine, kMaskedSecret);
    int32_t code = SendText(reader->stream(), carrier.get());
    if (code != 0) return code;

    DebugLog("Waiting for NTLM response");
    // The challenge is read whole: the record's field would cut the type 2
    // message of an ordinary domain.
    const int32_t challengeCapacity = kHttpHeaderBudget + 1;
    std::unique_ptr<char, FreeText> challenge(static_cast<char*>(malloc(challengeCapacity)));
    if (!challenge) return 14;
    HEADER_READ read;
    read.challenge = challenge.get();
    read.challengeCapacity = challengeCapacity;
    NETVANE_HTTP_HEADER header;
    code = ReadFinalHttpHeader(reader, timeoutSeconds, &header, &read);
    if (code != 0) return code;
    DrainResponseBody(reader, header.ContentLength, timeoutSeconds);

    NtlmSetUser(session.get(), user);
    NtlmSetPassword(session.get(), password);
    // Anything but "NTLM <message>" holds no type 2 message.
    const char* type2 = "";
    if (ProxyAuthSchemeOf(challenge.get()) == ProxyAuthNtlm && challenge.get()[4] == ' ')
        type2 = challenge.get() + 5;
    NtlmGenType3(session.get(), type2, out, capacity);
    DebugLog("NTLM type3 Msg: %s", kMaskedSecret);
    return 0;
}

int32_t BuildProxyAuthorization(const PROXY_AUTH_INPUT* input, char* value, int32_t capacity) {
    const PROXY_SETTINGS& settings = StoredProxySettings();
    // An empty user or password counts as missing. The value is then zeroed over its full
    // capacity, and the challenge is not looked at.
    if (!settings.user || !settings.user[0] || !settings.password || !settings.password[0]) {
        if (value && capacity > 0) memset(value, 0, (size_t)capacity);
        return 0;
    }
    char scheme[kSchemeCapacity];
    // Keeps the text below terminated even if a scheme's function fails before it writes.
    scheme[0] = 0;
    int32_t code;
    const char* word;
    switch (ProxyAuthSchemeOf(input->challenge)) {
        case ProxyAuthBasic:
            word = "Basic";
            code = BasicCredentialsFor(settings.user, settings.password, scheme, sizeof scheme);
            break;
        case ProxyAuthNtlm:
            word = "NTLM";
            code = RunNtlmExchange(input->reader, input->headerSoFar, settings.user,
                                   settings.password, input->workstation, input->timeoutSeconds,
                                   scheme, sizeof scheme);
            break;
        case ProxyAuthDigest:
            word = "Digest";
            code = DigestResponseFor(input->challenge, input->target, input->headerSoFar,
                                     settings.user, settings.password, input->now, scheme,
                                     sizeof scheme);
            break;
        default:
            // Leaves before value is touched, so the caller's buffer keeps what it held.
            return kAuthUnknownScheme;
    }
    // Written whatever code says: a failed NTLM exchange leaves the bare word and a blank here, so
    // the text counts only together with the answer 0.
    if (value && capacity > 0) FormatBounded(value, capacity, "%s %s", word, scheme);
    memset(scheme, 0, sizeof scheme);
    return code;
}

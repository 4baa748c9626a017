// The proxy authorization export: the stored credentials, this computer's
// name for NTLM and the caller's connection.
#include <windows.h>

#include <cstring>
#include <ctime>

#include "netlib/auth_schemes.h"
#include "netlib/proxy_auth.h"
#include "netlib/proxy_authorization.h"
#include "netlib/proxy_settings.h"
#include "netlib/socket_stream_win32.h"

namespace {

// BuildProxyAuthorization makes the same test. Asking here first keeps a failed computer name
// lookup from turning the empty answer for missing credentials into an error.
bool HasCredentials() {
    const PROXY_SETTINGS& settings = StoredProxySettings();
    return settings.user && settings.user[0] && settings.password && settings.password[0];
}

}  // namespace

int32_t GetProxyAuthorization(const char* challenge, const char* target, const char* headerSoFar,
                              BUFFERED_READER* reader, int32_t timeoutSeconds, char* value,
                              int32_t capacity) {
    // Stays "" for Basic and Digest, which do not read it.
    char workstation[256] = "";
    if (HasCredentials() && ProxyAuthSchemeOf(challenge) == ProxyAuthNtlm) {
        // The size passed in counts the terminator, so a name of up to 254 characters fits. A
        // longer one fails the call, and its error code is answered before anything is sent.
        DWORD size = 255;
        if (!GetComputerNameExA(ComputerNameDnsFullyQualified, workstation, &size))
            return (int32_t)GetLastError();
    }
    // Filled by position, so the order must follow the fields of PROXY_AUTH_INPUT.
    PROXY_AUTH_INPUT input = {challenge,  target,         headerSoFar,          reader,
                              workstation, timeoutSeconds, (int64_t)time(nullptr)};
    return BuildProxyAuthorization(&input, value, capacity);
}

// On a caller's socket the exchange takes no byte that the caller reads next.
extern "C" int32_t NETVANE_API Netvane_HttpGetProxyAuthorization(
    const char* challenge, const char* target, const char* headerSoFar, SOCKET socket,
    int32_t timeoutSeconds, char* value, int32_t capacity) {
    SOCKET_STREAM stream(socket);
    // This reader ends with the call, and bytes it had read ahead would be lost with it.
    BUFFERED_READER exact(&stream, 1);
    return GetProxyAuthorization(challenge, target, headerSoFar, &exact, timeoutSeconds, value,
                                 capacity);
}

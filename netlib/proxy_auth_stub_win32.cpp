// Stand-in until proxy authorization exists: no credentials are stored, so
// the value is empty and the proxy's answer to it reaches the caller.
#include <cstring>

#include "netlib/proxy_auth.h"

extern "C" {

int32_t NETVANE_API Netvane_HttpGetProxyAuthorization(const char* challenge, const char* target,
                                                      const char* headerSoFar, SOCKET socket,
                                                      int32_t timeoutSeconds, char* value,
                                                      int32_t capacity) {
    if (value != nullptr && capacity > 0) memset(value, 0, static_cast<size_t>(capacity));
    return 0;
}

}  // extern "C"

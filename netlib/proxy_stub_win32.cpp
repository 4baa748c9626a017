// Stand-in until proxy configuration exists: no proxy is ever configured, so
// every request goes direct.
#include "netlib/proxy.h"

extern "C" {

int32_t NETVANE_API Netvane_SetProxyConfig(const NETVANE_PROXY_CONFIG* config) { return 0; }

int32_t NETVANE_API Netvane_GetProxyForUrl(const char* url, char* host, int32_t capacity,
                                           int32_t* port) {
    if (host == nullptr || port == nullptr || capacity <= 0) return 1;
    host[0] = '\0';
    *port = 0;
    return 0;
}

}  // extern "C"

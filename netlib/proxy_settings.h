// The process-wide proxy settings and the choice of proxy for a URL, with
// the WinHTTP work (script detection, script evaluation) passed in, so that
// the rules here hold the same for every platform.
#pragma once

#include <cstdint>
#include <cwchar>

#include "netlib/netvane_types.h"

struct PROXY_SETTINGS {
    uint32_t mode;  // 0 none, 1 fixed proxy, 2 script at a URL
    char* host;
    char* autoConfigUrl;
    char* user;
    char* password;
    int32_t port;
};

// Read-only view for the request and authorization code.
const PROXY_SETTINGS& StoredProxySettings();

// Finds the script URL; answers a malloc'ed text or null.
typedef char* (*DETECT_SCRIPT_URL)();
// Evaluates the stored script for the URL.
typedef int32_t (*SCRIPT_LOOKUP)(const char* url, char* host, int32_t capacity, int32_t* port);

// Always answers 0; a text that cannot be copied leaves that setting empty.
int32_t InstallProxySettings(const NETVANE_PROXY_CONFIG* config, DETECT_SCRIPT_URL detect);

// 0, 1 when an output or the capacity is missing, or what the lookup answers.
int32_t ProxyForUrl(const char* url, char* host, int32_t capacity, int32_t* port,
                    SCRIPT_LOOKUP lookup);

// The first proxy of a script's answer ("a:1; b:2", "http=a:1",
// "http://a:1"); host within its capacity, port 80 when none is named.
void ParseProxyEntry(const wchar_t* text, wchar_t* host, int32_t hostCapacity, int32_t* port);

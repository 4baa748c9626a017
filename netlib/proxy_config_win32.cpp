// The proxy exports and their WinHTTP work: evaluating a proxy
// auto-configuration script for a URL and detecting the script's location.
#include <windows.h>
#include <winhttp.h>

#include <cstdlib>
#include <cstring>

#include "foundation/strings.h"
#include "netlib/debug_log.h"
#include "netlib/proxy.h"
#include "netlib/proxy_settings.h"

namespace {

constexpr int kWideCapacity = 510;  // 509 characters and the terminator
// Room for the whole proxy list of a script's answer, not just one host.
constexpr int kAnsiCapacity = 1024;

// Text beyond 509 bytes is cut before the conversion, and a conversion that fails leaves "".
void ToWide(const char* text, wchar_t* out) {
    char bounded[kWideCapacity];
    CopyBounded(bounded, text, sizeof bounded);
    if (MultiByteToWideChar(CP_ACP, 0, bounded, -1, out, kWideCapacity) == 0) out[0] = 0;
}

// Converts into a large buffer first because WideCharToMultiByte fails, and does not cut, when the
// room is too small. A short capacity thus yields the start of the text. Null, or text too long
// for the large buffer, yields "".
void ToAnsi(const wchar_t* text, char* out, int capacity) {
    char converted[kAnsiCapacity];
    if (!text || WideCharToMultiByte(CP_ACP, 0, text, -1, converted, sizeof converted, nullptr,
                                     nullptr) == 0)
        converted[0] = 0;
    CopyBounded(out, converted, capacity);
}

// Closes the session on every way out of the scope, the error returns included.
struct InternetHandle {
    HINTERNET handle;
    ~InternetHandle() {
        if (handle) WinHttpCloseHandle(handle);
    }
};

// Named as the debug text names it.
int32_t GetProxyConfigFromUrl(const char* url, char* host, int32_t capacity, int32_t* port) {
    wchar_t wideUrl[kWideCapacity], scriptUrl[kWideCapacity];
    // Both texts are converted before the session opens, so that the script URL is a copy of the
    // stored setting.
    ToWide(url, wideUrl);
    ToWide(StoredProxySettings().autoConfigUrl, scriptUrl);

    WINHTTP_PROXY_INFO info = {};
    {
        InternetHandle session{WinHttpOpen(L"Netvane/1.0", WINHTTP_ACCESS_TYPE_NO_PROXY,
                                           WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0)};
        if (!session.handle) return (int32_t)GetLastError();
        WINHTTP_AUTOPROXY_OPTIONS options = {};
        options.dwFlags = WINHTTP_AUTOPROXY_CONFIG_URL;
        options.lpszAutoConfigUrl = scriptUrl;
        options.fAutoLogonIfChallenged = FALSE;
        // The error code is read before the session's destructor runs, so closing the handle
        // cannot change it.
        if (!WinHttpGetProxyForUrl(session.handle, wideUrl, &options, &info))
            return (int32_t)GetLastError();
    }
    // WinHTTP hands both texts of the answer to the caller, who must GlobalFree them. The proxy
    // text is still needed and is freed on each path below.
    if (info.lpszProxyBypass) GlobalFree(info.lpszProxyBypass);

    char shown[kAnsiCapacity];
    ToAnsi(info.lpszProxy, shown, sizeof shown);
    DebugLog("  - _GetProxyConfigFromUrl '%s': %d '%s'", url ? url : "", (int)info.dwAccessType,
             shown);
    // A direct connection, or a named proxy without a name, is no failure. Host and port keep the
    // "" and 0 that ProxyForUrl wrote before this call.
    if (info.dwAccessType != WINHTTP_ACCESS_TYPE_NAMED_PROXY || !info.lpszProxy ||
        !info.lpszProxy[0]) {
        if (info.lpszProxy) GlobalFree(info.lpszProxy);
        return 0;
    }
    wchar_t wideHost[kWideCapacity];
    // An answer such as "proxy1:3128; proxy2:8080" yields proxy1 and 3128; the later entries are
    // not tried.
    ParseProxyEntry(info.lpszProxy, wideHost, kWideCapacity, port);
    ToAnsi(wideHost, host, capacity);
    GlobalFree(info.lpszProxy);
    return 0;
}

// InstallProxySettings keeps the result and later releases it with free, so the text is copied out
// of WinHTTP's GlobalAlloc memory into calloc memory. Null means that nothing was found or that a
// step failed.
char* DetectAutoConfigUrl() {
    LPWSTR found = nullptr;
    if (!WinHttpDetectAutoProxyConfigUrl(
            WINHTTP_AUTO_DETECT_TYPE_DHCP | WINHTTP_AUTO_DETECT_TYPE_DNS_A, &found))
        return nullptr;
    char* text = nullptr;
    // With -1 as the input length the count includes the terminator.
    int length = found ? WideCharToMultiByte(CP_ACP, 0, found, -1, nullptr, 0, nullptr, nullptr) : 0;
    if (length > 0) {
        text = static_cast<char*>(calloc((size_t)length + 1, 1));
        if (text && WideCharToMultiByte(CP_ACP, 0, found, -1, text, length, nullptr, nullptr) == 0) {
            free(text);
            text = nullptr;
        }
    }
    if (found) GlobalFree(found);
    return text;
}

}  // namespace

extern "C" {

int32_t NETVANE_API Netvane_SetProxyConfig(const NETVANE_PROXY_CONFIG* config) {
    // Detection runs inside this call when the record asks for mode 3, so the call can take as
    // long as the DHCP and DNS queries do.
    return InstallProxySettings(config, DetectAutoConfigUrl);
}

int32_t NETVANE_API Netvane_GetProxyForUrl(const char* url, char* host, int32_t capacity,
                                           int32_t* port) {
    // The shared rules check the outputs and clear them before the WinHTTP lookup is reached.
    return ProxyForUrl(url, host, capacity, port, GetProxyConfigFromUrl);
}

}  // extern "C"

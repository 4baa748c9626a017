/*
 * Holds the one set of proxy settings of the process and answers from it which proxy a URL uses.
 * InstallProxySettings copies a caller's record into g_settings, reducing the four known request
 * modes to three stored ones: a detected script is stored as mode 2. ProxyForUrl then answers the
 * fixed proxy itself or hands the URL to the lookup passed in, which can use ParseProxyEntry on
 * the script's answer. The settings own their texts, and a text that a new mode does not use stays
 * stored.
 */
#include "netlib/proxy_settings.h"

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "foundation/strings.h"
#include "netlib/debug_log.h"
#include "netlib/duplicate_text.h"

namespace {

// Each text is null or heap memory that ReleaseText can free.
PROXY_SETTINGS g_settings = {0, nullptr, nullptr, nullptr, nullptr, 0};

constexpr int32_t kDefaultProxyPort = 3128;

// The password's bytes are wiped before the memory goes back to the heap.
void ReleaseText(char** text, bool wipe) {
    if (*text && wipe) {
        // Without volatile the compiler may drop writes to memory that is freed right after.
        volatile char* p = *text;
        while (*p) *p++ = 0;
    }
    free(*text);
    *text = nullptr;
}

void ReplaceText(char** stored, const char* text, bool wipe = false) {
    ReleaseText(stored, wipe);
    DuplicateText(text, stored);  // a failed copy leaves none
}

// Null is no valid argument for %s.
const char* Shown(const char* text) { return text ? text : ""; }

long WideToLong(const wchar_t* text) {
    // The atoi rule: blanks, a sign, the digits up to the first other one.
    while (*text == L' ' || (*text >= L'\t' && *text <= L'\r')) text++;
    bool negative = false;
    if (*text == L'+' || *text == L'-') negative = *text++ == L'-';
    long value = 0;
    for (; *text >= L'0' && *text <= L'9'; text++) {
        // A value that passes is at most 100000000, so the next step gives at most 1000000009,
        // which fits a 32-bit long.
        if (value > 100000000L) break;  // far beyond any port
        value = value * 10 + (*text - L'0');
    }
    return negative ? -value : value;
}

}  // namespace

// The reference stays good, but the texts behind it last only until an install replaces them.
const PROXY_SETTINGS& StoredProxySettings() { return g_settings; }

int32_t InstallProxySettings(const NETVANE_PROXY_CONFIG* config, DETECT_SCRIPT_URL detect) {
    // Cleared first, so a missing record, an unknown mode or a detection without result all end as
    // "no proxy". A missing record leaves the stored texts, credentials included.
    g_settings.mode = 0;
    if (!config) return 0;
    uint32_t mode = config->ProxyMode;
    // The credentials are replaced in every mode, even 0 and unknown ones.
    ReplaceText(&g_settings.user, config->ProxyUser);
    ReplaceText(&g_settings.password, config->ProxyPassword, true);
    switch (mode) {
        case 0:
            break;
        case 1:
            ReplaceText(&g_settings.host, config->ProxyHost);
            // Port 0 in the record means that none was given and becomes 3128.
            g_settings.port = config->ProxyPort ? (int32_t)config->ProxyPort : kDefaultProxyPort;
            g_settings.mode = 1;
            break;
        case 2:
            ReplaceText(&g_settings.autoConfigUrl, config->AutoConfigUrl);
            g_settings.port = 0;
            g_settings.mode = 2;
            break;
        case 3: {
            // The old URL goes before the search, so an unsuccessful detection cannot leave a
            // stale one. The record's own AutoConfigUrl is not used in this mode.
            ReleaseText(&g_settings.autoConfigUrl, false);
            char* found = detect ? detect() : nullptr;
            if (found) {
                // Takes ownership of the detected text without copying it.
                g_settings.autoConfigUrl = found;
                DebugLog("  - ProxyAutoConfig returnd: %s", found);
                g_settings.mode = 2;
                g_settings.port = 0;
            }
            break;
        }
        default:
            break;
    }
    DebugLog("  - ProxyConfig");
    // Host and Url may stem from an earlier install in another mode.
    DebugLog("    Mode %d, Host %s, Port %d", (int)g_settings.mode, Shown(g_settings.host),
             (int)g_settings.port);
    bool hasPassword = g_settings.password && g_settings.password[0];
    DebugLog("    Username: %s, Passwort: %sset", Shown(g_settings.user), hasPassword ? "" : "not ");
    DebugLog("    Url: %s", Shown(g_settings.autoConfigUrl));
    return 0;
}

int32_t ProxyForUrl(const char* url, char* host, int32_t capacity, int32_t* port,
                    SCRIPT_LOOKUP lookup) {
    if (!host || !port || capacity <= 0) return 1;
    // Cleared before the mode is looked at, so "no proxy" and a lookup that writes nothing both
    // read as "" and 0.
    memset(host, 0, (size_t)capacity);
    *port = 0;
    if (g_settings.mode == 1) {
        CopyBounded(host, g_settings.host, capacity);
        *port = g_settings.port;
        return 0;
    }
    if (g_settings.mode == 2 && lookup) return lookup(url, host, capacity, port);
    return 0;
}

void ParseProxyEntry(const wchar_t* text, wchar_t* host, int32_t hostCapacity, int32_t* port) {
    if (hostCapacity > 0) host[0] = 0;
    *port = 0;
    if (!text) return;
    // Only the first entry of a list counts.
    size_t length = wcslen(text);
    // The nearest of the three characters ends the entry: "proxy1:3128; proxy2:8080" is cut at the
    // semicolon, to 11 characters.
    for (wchar_t cut : {L' ', L'\t', L';'}) {
        const wchar_t* at = wcschr(text, cut);
        if (at && (size_t)(at - text) < length) length = (size_t)(at - text);
    }
    const wchar_t* start = text;
    const wchar_t* end = text + length;
    for (const wchar_t* p = start; p < end; p++) {
        if (*p == L'=') {
            start = p + 1;
            break;
        }
    }
    for (const wchar_t* p = start; p + 2 < end; p++) {
        if (p[0] == L':' && p[1] == L'/' && p[2] == L'/') {
            start = p + 3;
            break;
        }
    }
    *port = 80;
    for (const wchar_t* p = start; p < end; p++) {
        if (*p == L':') {
            // The entry was cut at its end; read the number within it.
            wchar_t digits[16];
            size_t n = 0;
            // Takes at most 15 characters and leaves the last place for the terminator.
            for (const wchar_t* q = p + 1; q < end && n + 1 < 16; q++) digits[n++] = *q;
            digits[n] = 0;
            *port = (int32_t)WideToLong(digits);
            // The host now ends in front of the colon.
            end = p;
            break;
        }
    }
    size_t hostLength = (size_t)(end - start);
    // The port is already set at this point, so it is answered even when there is no room for a
    // host.
    if (hostCapacity <= 0) return;
    if (hostLength > (size_t)hostCapacity - 1) hostLength = (size_t)hostCapacity - 1;
    wmemcpy(host, start, hostLength);
    host[hostLength] = 0;
}

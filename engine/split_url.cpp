/*
 * Cuts a URL from left to right into scheme, host, port and path. The pieces stay pointers and
 * lengths into the input until the port has been checked, and only then are they copied out. The
 * first failure stops the copying, and all outputs are cleared, because earlier parts may already
 * have been written.
 */
#include "engine/split_url.h"

#include <cstring>

#include "foundation/strings.h"

namespace {

bool IsAsciiLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the scheme before a "://" at the start, or 0 when there is none.
size_t SchemeLength(const char* url) {
    if (!IsAsciiLetter(url[0])) return 0;
    size_t n = 1;
    while (IsAsciiLetter(url[n]) || IsAsciiDigit(url[n]) || url[n] == '+' || url[n] == '-' ||
           url[n] == '.')
        ++n;
    return strncmp(url + n, "://", 3) == 0 ? n : 0;
}

// Copies count bytes of source when they fit with their terminator.
bool CopyPart(char* target, int capacity, const char* source, size_t count) {
    // The count excludes the terminator, so 19 characters fit a capacity of 20 and 20 do not.
    if (target == nullptr || capacity < 1 || count >= static_cast<size_t>(capacity)) return false;
    memcpy(target, source, count);
    target[count] = '\0';
    return true;
}

// The port text must be 1 to 5 digits giving 1 to 65535.
bool ParsePort(const char* text, size_t count, int32_t* port) {
    // Five digits give at most 99999, so value cannot overflow before the range check.
    if (count < 1 || count > 5) return false;
    int32_t value = 0;
    for (size_t i = 0; i < count; ++i) {
        if (!IsAsciiDigit(text[i])) return false;
        value = value * 10 + (text[i] - '0');
    }
    if (value < 1 || value > 65535) return false;
    *port = value;
    return true;
}

void ClearParts(char* protocol, int protocolCapacity, char* host, int hostCapacity, int32_t* port,
                char* path, int pathCapacity) {
    CopyBounded(protocol, "", protocolCapacity);
    CopyBounded(host, "", hostCapacity);
    CopyBounded(path, "", pathCapacity);
    if (port != nullptr) *port = 0;
}

}  // namespace

int SplitUrl(const char* url, char* protocol, int protocolCapacity, char* host, int hostCapacity,
             int32_t* port, char* path, int pathCapacity) {
    // A null URL splits like an empty one: empty host, port 80, path "/", answer 0.
    if (url == nullptr) url = "";
    int32_t portValue = 80;
    const char* rest = url;
    const char* scheme = "HTTP";
    // The length is kept beside the pointer because a scheme found in the URL has no terminator of
    // its own.
    size_t schemeLength = 4;
    size_t found = SchemeLength(url);
    if (found > 0) {
        scheme = url;
        schemeLength = found;
        rest = url + found + 3;
    }
    size_t hostLength = strcspn(rest, ":/");
    const char* hostStart = rest;
    rest += hostLength;
    bool ok = true;
    if (*rest == ':') {
        ++rest;
        // The port text runs to the next "/" or the end; in "h:/" it is empty and ParsePort
        // refuses it.
        size_t portLength = strcspn(rest, "/");
        ok = ParsePort(rest, portLength, &portValue);
        rest += portLength;
    }
    const char* pathText = IsBlank(rest) ? "/" : rest;
    ok = ok && CopyPart(protocol, protocolCapacity, scheme, schemeLength) &&
         CopyPart(host, hostCapacity, hostStart, hostLength) &&
         CopyPart(path, pathCapacity, pathText, strlen(pathText));
    if (!ok) {
        ClearParts(protocol, protocolCapacity, host, hostCapacity, port, path, pathCapacity);
        return -1;
    }
    if (port != nullptr) *port = portValue;
    return 0;
}

/*
 * Cuts a URL from left to right: the scheme ends at the first "://", the host at the next slash,
 * and the path is the rest with its slash. The port is then taken out of the host part. Outputs
 * are cleared first, so a part that is absent reads as empty or 0.
 */
#include "netlib/url.h"

#include <cstring>

#include "foundation/strings.h"
#include "foundation/text_span.h"

namespace {

constexpr int kPartBuffer = 1000;

// With a capacity of 1 nothing is copied, and the output keeps the NUL from ClearOut.
void WriteOut(char* out, int32_t capacity, const char* text) {
    if (out != nullptr && capacity > 1) CopyBounded(out, text, capacity);
}

void ClearOut(char* out, int32_t capacity) {
    if (out != nullptr && capacity > 0) out[0] = '\0';
}

}  // namespace

void SplitUrl(const char* url, char* scheme, int32_t schemeCapacity, char* host,
              int32_t hostCapacity, char* path, int32_t pathCapacity, int32_t* port) {
    ClearOut(scheme, schemeCapacity);
    ClearOut(host, hostCapacity);
    ClearOut(path, pathCapacity);
    if (port != nullptr) *port = 0;
    if (url == nullptr) url = "";

    const char* cursor = url;
    if (const char* mark = strstr(url, "://")) {
        char part[kPartBuffer];
        CopySpanBounded(part, url, static_cast<int>(mark - url), sizeof part);
        WriteOut(scheme, schemeCapacity, part);
        cursor = mark + 3;
    }
    // Lets a URL without a scheme, such as "//srv", give the host "srv".
    if (cursor[0] == '/' && cursor[1] == '/') cursor += 2;

    char hostPart[kPartBuffer];
    const char* slash = strchr(cursor, '/');
    const char* rest = slash != nullptr ? slash : "";
    const int hostLength =
        slash != nullptr ? static_cast<int>(slash - cursor) : static_cast<int>(strlen(cursor));
    CopySpanBounded(hostPart, cursor, hostLength, sizeof hostPart);

    // "srv:8080" gives port 8080 and host "srv". The search sees only the first 999 characters of
    // the host part.
    if (char* colon = strchr(hostPart, ':')) {
        if (port != nullptr) *port = ToLong(colon + 1);
        *colon = '\0';
    }
    WriteOut(host, hostCapacity, hostPart);
    WriteOut(path, pathCapacity, rest);
}

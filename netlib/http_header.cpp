#include "netlib/http_header.h"

#include <cstring>

#include "foundation/strings.h"
#include "foundation/text_span.h"
#include "netlib/debug_log.h"

namespace {

constexpr int kLineBuffer = 1000;

enum class Field {
    kStatus,
    kContentLength,
    kContentLanguage,
    kContentType,
    kLastModified,
    kDate,
    kLocation,
    kContentRange,
    kWwwAuthenticate,
    kProxyAuthenticate,
    kConnection,
};

// The colon is part of the name, so "Location :" with a space before it does not match.
struct HEADER_NAME {
    const char* name;
    Field field;
};

// Tried in this order; the first name the line begins with decides.
const HEADER_NAME kNames[] = {
    {"HTTP/", Field::kStatus},
    {"Content-Length:", Field::kContentLength},
    {"Content-Language:", Field::kContentLanguage},
    {"Content-Type:", Field::kContentType},
    {"Last-Modified:", Field::kLastModified},
    {"Date:", Field::kDate},
    {"Location:", Field::kLocation},
    {"Content-Range:", Field::kContentRange},
    {"WWW-Authenticate:", Field::kWwwAuthenticate},
    {"Proxy-Authenticate:", Field::kProxyAuthenticate},
    {"Connection:", Field::kConnection},
    {"Proxy-Connection:", Field::kConnection},
};

bool StartsWithNoCase(const char* text, const char* prefix) {
    const int length = static_cast<int>(strlen(prefix));
    // The length is tested first, so the comparison is not asked to run past the end of a shorter
    // line.
    return strlen(text) >= static_cast<size_t>(length) && EqualNoCaseSpan(text, prefix, length);
}

// Tabs stay: a copied text value keeps its leading tab.
const char* SkipSpaces(const char* p) {
    while (*p == ' ') ++p;
    return p;
}

void ApplyStatusLine(const char* line, NETVANE_HTTP_HEADER* header) {
    CopyBounded(header->StatusLine, line, sizeof header->StatusLine);
    const char* cursor = line;
    char field[100];
    NextToken(&cursor, ' ', field, sizeof field);
    // The first token, the version, is overwritten by the second. Two spaces after the version
    // make the second token empty, which gives status 0.
    header->Status = NextToken(&cursor, ' ', field, sizeof field) ? ToLong(field) : 0;
}

// For "bytes 0-499/1234" the cursor gives 0, moves behind the dash for 499 and behind the slash
// for 1234. A missing dash or slash ends the reading and leaves the remaining fields as they were.
void ApplyContentRange(const char* value, NETVANE_HTTP_HEADER* header) {
    if (!StartsWithNoCase(value, "bytes")) return;
    const char* cursor = SkipSpaces(value + 5);
    header->RangeFirst = ToLong(cursor);
    const char* dash = strchr(cursor, '-');
    if (dash == nullptr) return;
    cursor = dash + 1;
    header->RangeLast = ToLong(cursor);
    const char* slash = strchr(cursor, '/');
    if (slash == nullptr) return;
    // A star stands for an unknown total, which leaves the field untouched.
    if (slash[1] != '*') header->RangeTotal = ToLong(slash + 1);
}

bool IsKnownProxyScheme(const char* value) {
    return StartsWithNoCase(value, "basic") || StartsWithNoCase(value, "ntlm") ||
           StartsWithNoCase(value, "digest");
}

constexpr char kProxyAuthenticateName[] = "Proxy-Authenticate:";

// The value of a line that the record keeps as its challenge, or null.
const char* StoredChallengeValue(const char* line) {
    if (!StartsWithNoCase(line, kProxyAuthenticateName)) return nullptr;
    const char* value = SkipSpaces(line + sizeof kProxyAuthenticateName - 1);
    return IsKnownProxyScheme(value) ? value : nullptr;
}

// The whole value of the stored challenge line, gathered from its pieces;
// a caller that gave no room gets nothing.
class CHALLENGE_TEXT {
public:
    CHALLENGE_TEXT(char* text, int32_t capacity)
        : text_(capacity > 0 ? text : nullptr), capacity_(capacity) {
        if (text_ != nullptr) text_[0] = '\0';
    }
    // Takes one piece as read (length bytes, line end included): a stored
    // challenge line starts the text anew, a continuation of it adds to it.
    void Take(const char* piece, int32_t length, bool continuation, bool lineEnds) {
        const char* value = StoredChallengeValue(piece);
        if (value != nullptr && text_ != nullptr) {
            length_ = 0;
            gathering_ = true;
            Append(value, length - static_cast<int32_t>(value - piece));
        } else if (continuation) {
            Append(piece, length);
        } else {
            gathering_ = false;
        }
        // The line end is no part of the value.
        if (lineEnds && gathering_) TrimRightControls(text_);
        if (lineEnds) gathering_ = false;
    }

private:
    void Append(const char* bytes, int32_t length) {
        if (!gathering_) return;
        CopySpanBounded(text_ + length_, bytes, length, capacity_ - length_);
        length_ += static_cast<int32_t>(strlen(text_ + length_));
    }

    char* text_;
    int32_t capacity_;
    int32_t length_ = 0;
    bool gathering_ = false;
};

void ApplyConnection(const char* value, NETVANE_HTTP_HEADER* header) {
    // A value with neither word leaves Close as an earlier line or the default set it. The second
    // test comes last, so it wins when both words are present.
    if (StartsWithNoCase(value, "close")) header->Close = 1;
    // Only the lower-case letters count, as in "Keep-Alive".
    if (strstr(value, "live") != nullptr) header->Close = 0;
}

}  // namespace

void ApplyHeaderLine(const char* line, NETVANE_HTTP_HEADER* header) {
    for (const HEADER_NAME& entry : kNames) {
        if (!StartsWithNoCase(line, entry.name)) continue;
        const char* value = SkipSpaces(line + strlen(entry.name));
        switch (entry.field) {
            case Field::kStatus: ApplyStatusLine(line, header); break;
            case Field::kContentLength: header->ContentLength = ToLong(value); break;
            case Field::kContentLanguage:
                CopyBounded(header->ContentLanguage, value, sizeof header->ContentLanguage);
                break;
            case Field::kContentType:
                CopyBounded(header->ContentType, value, sizeof header->ContentType);
                break;
            case Field::kLastModified:
                CopyBounded(header->LastModified, value, sizeof header->LastModified);
                break;
            case Field::kDate: CopyBounded(header->Date, value, sizeof header->Date); break;
            case Field::kLocation:
                CopyBounded(header->Location, value, sizeof header->Location);
                break;
            case Field::kContentRange: ApplyContentRange(value, header); break;
            case Field::kWwwAuthenticate:
                CopyBounded(header->WwwAuthenticate, value, sizeof header->WwwAuthenticate);
                break;
            case Field::kProxyAuthenticate:
                if (StoredChallengeValue(line) != nullptr) {
                    CopyBounded(header->ProxyAuthenticate, value,
                                sizeof header->ProxyAuthenticate);
                }
                break;
            case Field::kConnection: ApplyConnection(value, header); break;
        }
        return;
    }
}

int32_t ReadHttpHeaderWithin(BUFFERED_READER* reader, READ_LIMIT* limit,
                             NETVANE_HTTP_HEADER* header, HEADER_READ* read) {
    if (header == nullptr) return 0;
    memset(header, 0, sizeof *header);
    header->Close = 1;
    HEADER_READ ignored;
    if (read == nullptr) read = &ignored;
    read->bytes = 0;
    CHALLENGE_TEXT challenge(read->challenge, read->challengeCapacity);
    char line[kLineBuffer];
    bool piece = false;  // the line before filled the buffer without its line feed
    for (;;) {
        READ_END end = READ_END::kLineFeed;
        int32_t length = 0;
        int32_t code = reader->ReadLineWithin(limit, line, sizeof line, &length, &end);
        read->bytes += length;
        if (code != 0) return code;
        const bool continuation = piece;
        piece = end == READ_END::kFull;
        challenge.Take(line, length, continuation, !piece);
        TrimRightControls(line);
        if (IsBlank(line)) {
            // The line feed of a line that filled the buffer is no line.
            if (!continuation) return 0;
        } else {
            DebugLog("  - %s", line);
            ApplyHeaderLine(line, header);
        }
        // A quiet or closed peer has nothing more of this header to send.
        if (end == READ_END::kQuiet || end == READ_END::kClosed) return 0;
    }
}

int32_t ReadHttpHeader(BUFFERED_READER* reader, int32_t timeoutSeconds,
                       NETVANE_HTTP_HEADER* header, const READER_CLOCK* clock) {
    READ_LIMIT limit(timeoutSeconds, kHttpHeaderBudget, clock);
    return ReadHttpHeaderWithin(reader, &limit, header, nullptr);
}

int32_t ReadFinalHttpHeader(BUFFERED_READER* reader, int32_t timeoutSeconds,
                            NETVANE_HTTP_HEADER* header, HEADER_READ* read,
                            const READER_CLOCK* clock) {
    READ_LIMIT limit(timeoutSeconds, kHttpHeaderBudget, clock);
    for (;;) {
        int32_t code = ReadHttpHeaderWithin(reader, &limit, header, read);
        if (code != 0 || header == nullptr) return code;
        if (header->Status < 100 || header->Status > 199) return 0;
    }
}

int32_t ReadHttpHeader(NET_STREAM* stream, int32_t timeoutSeconds, NETVANE_HTTP_HEADER* header) {
    // This reader is gone on return along with anything it has buffered. A block of one byte keeps
    // it from taking body bytes that the next reader of the stream needs.
    BUFFERED_READER exact(stream, 1);
    return ReadHttpHeader(&exact, timeoutSeconds, header);
}

#include "netlib/http_header.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "netlib/http_body.h"
#include "netlib/paced_stream.h"
#include "netlib/scripted_stream.h"

namespace {

NETVANE_HTTP_HEADER Read(SCRIPTED_STREAM* peer, int32_t* code = nullptr) {
    NETVANE_HTTP_HEADER header;
    // The record starts as garbage, so a field that is neither cleared nor filled shows up in the
    // comparisons.
    memset(&header, 0x5A, sizeof header);
    int32_t result = ReadHttpHeader(peer, 5, &header);
    if (code != nullptr) *code = result;
    return header;
}

NETVANE_HTTP_HEADER ReadText(const std::string& text) {
    SCRIPTED_STREAM peer;
    peer.Bytes(text);
    return Read(&peer);
}

TEST(HttpHeader, RedirectGivesStatusLocationAndClose) {
    NETVANE_HTTP_HEADER h = ReadText("HTTP/1.1 302 Found\r\nLocation: /new\r\n\r\nbody");
    EXPECT_EQ(h.Status, 302);
    EXPECT_STREQ(h.StatusLine, "HTTP/1.1 302 Found");
    EXPECT_STREQ(h.Location, "/new");
    // There is no Connection line, so this is the default and not a value that was read.
    EXPECT_EQ(h.Close, 1);
    EXPECT_EQ(h.ContentLength, 0);
    // The reserved bytes must come out as zeros in spite of the pattern the helper put there.
    const char zeros[200] = {};
    EXPECT_EQ(memcmp(h.Reserved, zeros, sizeof zeros), 0);
}

TEST(HttpHeader, StopsAtEmptyLineAndLeavesBody) {
    SCRIPTED_STREAM peer;
    peer.Bytes("HTTP/1.0 200 OK\r\nContent-Length: 4\r\n\r\nbody");
    NETVANE_HTTP_HEADER h = Read(&peer);
    EXPECT_EQ(h.ContentLength, 4);
    // The four bytes are still on the stream, neither read nor lost in a reader's buffer.
    EXPECT_EQ(peer.Unread(), "body");
}

struct LineCase {
    const char* lines;  // header lines after the status line
    const char* field;
    const char* text;   // expected text of the field, or null for a number
    int32_t number;
};

// Reads the named field of the record as a text or a number.
std::string TextField(const NETVANE_HTTP_HEADER& h, const std::string& name) {
    if (name == "ContentLanguage") return h.ContentLanguage;
    if (name == "ContentType") return h.ContentType;
    if (name == "Date") return h.Date;
    if (name == "LastModified") return h.LastModified;
    if (name == "Location") return h.Location;
    if (name == "WwwAuthenticate") return h.WwwAuthenticate;
    if (name == "ProxyAuthenticate") return h.ProxyAuthenticate;
    if (name == "StatusLine") return h.StatusLine;
    // No case expects this text, so a misspelt field name in the table fails instead of passing
    // unnoticed.
    return "?";
}

int32_t NumberField(const NETVANE_HTTP_HEADER& h, const std::string& name) {
    if (name == "Close") return h.Close;
    if (name == "Status") return h.Status;
    if (name == "ContentLength") return h.ContentLength;
    if (name == "RangeFirst") return h.RangeFirst;
    if (name == "RangeLast") return h.RangeLast;
    if (name == "RangeTotal") return h.RangeTotal;
    return -999;
}

class HeaderLineTable : public ::testing::TestWithParam<LineCase> {};

TEST_P(HeaderLineTable, FillsField) {
    const LineCase& c = GetParam();
    // Each case gets a good status line in front and the empty line behind, so its own text holds
    // only the lines under test and Status is 200 unless a line changes it.
    NETVANE_HTTP_HEADER h = ReadText(std::string("HTTP/1.0 200 OK\r\n") + c.lines + "\r\n");
    if (c.text != nullptr) {
        EXPECT_EQ(TextField(h, c.field), c.text) << c.lines;
    } else {
        EXPECT_EQ(NumberField(h, c.field), c.number) << c.lines;
    }
}

// The cases with two lines check the order: both connection names write Close, so the later close
// wins over Keep-Alive, while an unknown proxy scheme never replaces a known one. KEEP-ALIVE in
// capitals leaves the default 1. A tab after the colon does not disturb a number but stays in a
// copied text. X-Status shows that a name counts only at the start of a line, even when HTTP/
// follows later.
INSTANTIATE_TEST_SUITE_P(
    Lines, HeaderLineTable,
    ::testing::Values(
        LineCase{"Connection: Keep-Alive\r\n", "Close", nullptr, 0},
        LineCase{"Connection: close\r\n", "Close", nullptr, 1},
        LineCase{"Connection: KEEP-ALIVE\r\n", "Close", nullptr, 1},
        LineCase{"Connection: Keep-Alive\r\nProxy-Connection: close\r\n", "Close", nullptr, 1},
        LineCase{"Proxy-Connection: keep-alive\r\n", "Close", nullptr, 0},
        LineCase{"Proxy-Authenticate: NTLM\r\nProxy-Authenticate: Basic realm=\"p\"\r\n",
                 "ProxyAuthenticate", "Basic realm=\"p\"", 0},
        LineCase{"Proxy-Authenticate: Digest realm=\"r\"\r\nProxy-Authenticate: Negotiate\r\n",
                 "ProxyAuthenticate", "Digest realm=\"r\"", 0},
        LineCase{"Proxy-Authenticate: Negotiate\r\n", "ProxyAuthenticate", "", 0},
        LineCase{"Content-Range: bytes 0-499/1234\r\n", "RangeLast", nullptr, 499},
        LineCase{"Content-Range: bytes 0-499/1234\r\n", "RangeTotal", nullptr, 1234},
        LineCase{"Content-Range: BYTES  5-9/*\r\n", "RangeFirst", nullptr, 5},
        LineCase{"Content-Range: bytes 5-9/*\r\n", "RangeTotal", nullptr, 0},
        LineCase{"Content-Range: items 1-2/3\r\n", "RangeLast", nullptr, 0},
        LineCase{"Content-Length:  42\r\n", "ContentLength", nullptr, 42},
        LineCase{"content-length:42\r\n", "ContentLength", nullptr, 42},
        LineCase{"Content-Length: -7\r\n", "ContentLength", nullptr, -7},
        LineCase{"Content-Length:\t42\r\n", "ContentLength", nullptr, 42},
        LineCase{"Content-Type:\ttext/html\r\n", "ContentType", "\ttext/html", 0},
        LineCase{"Content-Language: de\r\n", "ContentLanguage", "de", 0},
        LineCase{"Content-Type: text/plain\t\r\n", "ContentType", "text/plain", 0},
        LineCase{"Date: Sun, 06 Nov 1994 08:49:37 GMT\n", "Date",
                 "Sun, 06 Nov 1994 08:49:37 GMT", 0},
        LineCase{"Last-Modified: x\r\n", "LastModified", "x", 0},
        LineCase{"WWW-Authenticate: Basic realm=\"w\"\r\n", "WwwAuthenticate",
                 "Basic realm=\"w\"", 0},
        LineCase{"Location : /not-this\r\n", "Location", "", 0},
        LineCase{"X-Status: HTTP/9 999\r\n", "Status", nullptr, 200}));

struct StatusCase {
    const char* line;
    int32_t status;
};

class StatusLineTable : public ::testing::TestWithParam<StatusCase> {};

TEST_P(StatusLineTable, ReadsCode) {
    NETVANE_HTTP_HEADER h = ReadText(std::string(GetParam().line) + "\r\n\r\n");
    EXPECT_EQ(h.Status, GetParam().status) << GetParam().line;
}

// The status is the second token cut at single spaces. Two spaces make that token empty, a lone
// version has none and "abc" is no number, so all three give 0; the ICY line does not begin with
// HTTP/ and is passed over.
INSTANTIATE_TEST_SUITE_P(Status, StatusLineTable,
                         ::testing::Values(StatusCase{"HTTP/1.0 404 Not Found", 404},
                                           StatusCase{"http/1.1 204", 204},
                                           StatusCase{"HTTP/1.1  200 OK", 0},
                                           StatusCase{"HTTP/1.1", 0},
                                           StatusCase{"HTTP/1.1 abc", 0},
                                           StatusCase{"ICY 200 OK", 0}));

TEST(HttpHeader, LongValuesAreCutWithinTheirFields) {
    const std::string longValue(600, 'v');
    NETVANE_HTTP_HEADER h = ReadText("HTTP/1.0 200 " + longValue + "\r\nLocation: " + longValue +
                                     "\r\nProxy-Authenticate: Basic " + longValue + "\r\n\r\n");
    // The field has 100 bytes and the terminator takes one; ProxyAuthenticate has 400, which
    // leaves 399.
    EXPECT_EQ(strlen(h.StatusLine), 99u);
    EXPECT_EQ(strlen(h.Location), 99u);
    EXPECT_EQ(strlen(h.ProxyAuthenticate), 399u);
    // The code is taken from the line that was read, not from the shortened copy in the record.
    EXPECT_EQ(h.Status, 200);
}

TEST(HttpHeader, OverlongLineArrivesAsTwoLinesAndTheSecondIsMatched) {
    // 999 characters fill the first read; the rest is a line of its own.
    std::string filler = "X-Pad: " + std::string(992, 'p');
    NETVANE_HTTP_HEADER h =
        ReadText("HTTP/1.0 200 OK\r\n" + filler + "Location: /tail\r\n\r\n");
    // The name and its space take 7 characters and the filler 992, together 999, so the second
    // piece begins exactly with Location and matches.
    EXPECT_STREQ(h.Location, "/tail");
}

// A line that fills the line buffer just before its CR LF, or between CR
// and LF, leaves its line end for the next read: that end is no empty line.
// Every length around one and two buffers, whole and with the line end in a
// burst of its own; and one header a byte under the budget.
TEST(HttpHeader, LongLinesOfEveryLengthKeepTheFieldsAndBodyBehindThem) {
    const std::string after = "Content-Type: text/after\r\nContent-Length: 5\r\n\r\n";
    auto check = [&](const std::string& longLine, bool splitEnd) {
        SCRIPTED_STREAM peer;
        peer.Bytes("HTTP/1.0 200 OK\r\n" + longLine);
        if (splitEnd) peer.Bytes("\r").Bytes("\n");
        else peer.Bytes("\r\n");
        peer.Bytes(after + "hello");
        BUFFERED_READER reader(&peer);
        NETVANE_HTTP_HEADER h;
        ASSERT_EQ(ReadHttpHeader(&reader, 5, &h), 0) << longLine.size();
        EXPECT_EQ(h.Status, 200) << longLine.size();
        EXPECT_STREQ(h.ContentType, "text/after") << longLine.size();
        EXPECT_EQ(h.ContentLength, 5) << longLine.size();
        char body[16];
        ASSERT_EQ(ReceiveBodyToBuffer(&reader, 5, h.ContentLength, body, sizeof body), 0);
        EXPECT_STREQ(body, "hello") << longLine.size() << (splitEnd ? " split" : "");
    };
    for (size_t length = 990; length <= 2010; ++length) {
        const std::string line = "X-Long: " + std::string(length - 8, 'v');
        check(line, false);
        check(line, true);
    }
    const size_t around = std::string("HTTP/1.0 200 OK\r\n").size() + 2 + after.size();
    check("X-Long: " + std::string(static_cast<size_t>(kHttpHeaderBudget) - 1 - around - 8, 'v'),
          false);
}

// The record keeps the start of a long challenge; a caller that asks gets
// all of it, also when it arrives in many bursts.
TEST(HttpHeader, WholeChallengeBesideTheRecord) {
    const std::string token(3000, 'T');
    struct CASE {
        const char* name;
        std::string lines;
        std::string want;
    } cases[] = {
        {"long NTLM", "Proxy-Authenticate: NTLM " + token + "\r\n", "NTLM " + token},
        {"last known scheme wins",
         "Proxy-Authenticate: NTLM " + token + "\r\nProxy-Authenticate: Negotiate x\r\n"
         "Proxy-Authenticate: Basic realm=\"p\"\r\n",
         "Basic realm=\"p\""},
        {"an unknown scheme is not kept", "Proxy-Authenticate: Negotiate " + token + "\r\n", ""},
        {"the line behind does not join it",
         "Proxy-Authenticate: NTLM " + token + "\r\nX-After: 1\r\n", "NTLM " + token},
    };
    for (const CASE& c : cases) {
        SCRIPTED_STREAM peer;
        const std::string text = "HTTP/1.0 407 Who\r\n" + c.lines + "\r\n";
        for (size_t at = 0; at < text.size(); at += 700) peer.Bytes(text.substr(at, 700));
        BUFFERED_READER reader(&peer);
        NETVANE_HTTP_HEADER h;
        std::string challenge(static_cast<size_t>(kHttpHeaderBudget) + 1, 'Z');
        HEADER_READ read;
        read.challenge = &challenge[0];
        read.challengeCapacity = static_cast<int32_t>(challenge.size());
        READ_LIMIT limit(5, kHttpHeaderBudget);
        ASSERT_EQ(ReadHttpHeaderWithin(&reader, &limit, &h, &read), 0) << c.name;
        EXPECT_EQ(std::string(challenge.c_str()), c.want) << c.name;
        EXPECT_EQ(std::string(h.ProxyAuthenticate), c.want.substr(0, 399)) << c.name;
        EXPECT_EQ(read.bytes, static_cast<int32_t>(text.size())) << c.name;
    }
}

// Interim responses before the final one are read past; a peer that sends
// nothing shows as a header of no bytes.
TEST(HttpHeader, FinalHeaderBehindInterimResponses) {
    struct CASE {
        const char* name;
        std::string text;
        int32_t status;
        const char* body;
    } cases[] = {
        {"100 then 200", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nContent-Length: 4\r\n\r\nbody",
         200, "body"},
        {"two interim", "HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 102 Processing\r\nX: 1\r\n\r\n"
                        "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\n\r\ngone",
         404, "gone"},
        {"final 200 only", "HTTP/1.0 200 OK\r\nContent-Length: 2\r\n\r\nok", 200, "ok"},
    };
    for (const CASE& c : cases) {
        SCRIPTED_STREAM peer;
        peer.Bytes(c.text);
        BUFFERED_READER reader(&peer);
        NETVANE_HTTP_HEADER h;
        HEADER_READ read;
        ASSERT_EQ(ReadFinalHttpHeader(&reader, 5, &h, &read), 0) << c.name;
        EXPECT_EQ(h.Status, c.status) << c.name;
        char body[16];
        ASSERT_EQ(ReceiveBodyToBuffer(&reader, 5, h.ContentLength, body, sizeof body), 0);
        EXPECT_STREQ(body, c.body) << c.name;
    }
    for (bool closes : {false, true}) {
        SCRIPTED_STREAM peer;
        if (closes) peer.Close(); else peer.Stall();
        BUFFERED_READER reader(&peer);
        NETVANE_HTTP_HEADER h;
        HEADER_READ read;
        read.bytes = 99;
        EXPECT_EQ(ReadFinalHttpHeader(&reader, 5, &h, &read), 0);
        EXPECT_EQ(read.bytes, 0) << closes;
        EXPECT_EQ(h.Status, 0) << closes;
    }
}

// Endless interim responses cannot hold the reader past its one time-out.
TEST(HttpHeader, InterimResponsesShareOneDeadline) {
    MANUAL_CLOCK clock;
    PACED_STREAM peer(&clock, 500);
    for (int i = 0; i < 100; ++i) peer.Bytes("HTTP/1.1 100 Continue\r\n\r\n");
    BUFFERED_READER reader(&peer);
    NETVANE_HTTP_HEADER h;
    const int64_t start = clock.now;
    EXPECT_EQ(ReadFinalHttpHeader(&reader, 3, &h, nullptr, &clock), kReadTimedOut);
    EXPECT_LE(clock.now - start, 3500);
}

TEST(HttpHeader, LinesSplitAcrossBurstsAreWhole) {
    SCRIPTED_STREAM peer;
    // The cuts fall inside the status code, between CR and LF, inside a header name and inside the
    // empty line.
    peer.Bytes("HTTP/1.0 2").Bytes("00 OK\r").Bytes("\nContent-Le").Bytes("ngth: 12\r\n\r").Bytes("\n");
    NETVANE_HTTP_HEADER h = Read(&peer);
    EXPECT_EQ(h.Status, 200);
    EXPECT_EQ(h.ContentLength, 12);
}

TEST(HttpHeader, EndsWithoutFailureWhenPeerStallsOrCloses) {
    // Silence and close must give the same result: code 0 and the fields read so far.
    for (bool stall : {true, false}) {
        SCRIPTED_STREAM peer;
        peer.Bytes("HTTP/1.0 200 OK\r\nContent-Length: 3\r\n");
        // These bytes are queued behind the silence; reading on after it would fill Location.
        if (stall) peer.Stall().Bytes("Location: /late\r\n\r\n");
        int32_t code = -1;
        NETVANE_HTTP_HEADER h = Read(&peer, &code);
        EXPECT_EQ(code, 0);
        EXPECT_EQ(h.Status, 200);
        EXPECT_EQ(h.ContentLength, 3);
        EXPECT_STREQ(h.Location, "");
    }
    SCRIPTED_STREAM silent;
    silent.Stall();
    NETVANE_HTTP_HEADER h = Read(&silent);
    // Status 0 with code 0 is how a caller sees that no status line came at all.
    EXPECT_EQ(h.Status, 0);
    EXPECT_EQ(h.Close, 1);
}

TEST(HttpHeader, FailedReadAnswersItsCodeAndKeepsWhatCame) {
    SCRIPTED_STREAM peer;
    // The first line is complete before the failure, so its status must survive next to the error
    // code.
    peer.Bytes("HTTP/1.0 503 Busy\r\n").Fail(10054);
    int32_t code = 0;
    NETVANE_HTTP_HEADER h = Read(&peer, &code);
    EXPECT_EQ(code, 10054);
    EXPECT_EQ(h.Status, 503);
}

TEST(HttpHeader, BlankLineOfControlsEndsHeader) {
    SCRIPTED_STREAM peer;
    // Trimming reduces the space and the tab to nothing, so this line ends the header and the
    // Location behind it is no longer part of it.
    peer.Bytes("HTTP/1.0 200 OK\r\n \t\r\nLocation: /after\r\n\r\n");
    NETVANE_HTTP_HEADER h = Read(&peer);
    EXPECT_STREQ(h.Location, "");
}

TEST(HttpHeader, BodyBehindTheHeaderComesFromTheSameReader) {
    SCRIPTED_STREAM peer;
    peer.Bytes("HTTP/1.0 200 OK\r\nContent-Length: 10\r\n\r\nhello").Bytes("world");
    // The first burst carries "hello" behind the header, so those bytes already sit in this
    // reader. A second reader on the same stream would never see them.
    BUFFERED_READER reader(&peer);
    NETVANE_HTTP_HEADER h;
    ASSERT_EQ(ReadHttpHeader(&reader, 5, &h), 0);
    char body[64];
    ASSERT_EQ(ReceiveBodyToBuffer(&reader, 5, h.ContentLength, body, sizeof body), 0);
    EXPECT_STREQ(body, "helloworld");
    // One receive for each burst: the body starts from the buffer, and the length of 10 ends it
    // without asking for a third.
    EXPECT_EQ(peer.receives(), 2);
}

// A hostile origin cannot hold the reader past the time-out, nor make it
// take more than the header budget.
TEST(HttpHeader, EndlessLineFailsAsTooLong) {
    SCRIPTED_STREAM peer;
    // No line feed ever comes, so the line has no end of its own and only the budget of 65536
    // bytes can stop the read.
    peer.Bytes("HTTP/1.0 200 OK\r\nX-Big: ").Bytes(std::string(10 * 1024 * 1024, 'x'));
    BUFFERED_READER reader(&peer);
    NETVANE_HTTP_HEADER h;
    EXPECT_EQ(ReadHttpHeader(&reader, 3, &h), kReadTooLong);
    EXPECT_EQ(h.Status, 200);
    // The bound shows that the reader gave up near the budget and did not first take in all ten
    // megabytes.
    EXPECT_LE(peer.receives(), 3);
}

TEST(HttpHeader, ManyShortLinesOverTheBudgetFailAsTooLong) {
    // Each line is far below the budget and only the sum goes over it, so a budget counted per
    // line would let this header pass.
    std::string header = "HTTP/1.0 200 OK\r\n";
    while (header.size() <= static_cast<size_t>(kHttpHeaderBudget)) header += "X-Pad: 0123456789\r\n";
    SCRIPTED_STREAM peer;
    // The closing empty line is present, so the size is the one reason for the failure.
    peer.Bytes(header + "\r\n");
    BUFFERED_READER reader(&peer);
    NETVANE_HTTP_HEADER h;
    EXPECT_EQ(ReadHttpHeader(&reader, 3, &h), kReadTooLong);
}

TEST(HttpHeader, TrickledHeaderFailsAtItsDeadline) {
    // The peer and the read limit share this clock, so the result does not depend on how fast the
    // test machine is.
    MANUAL_CLOCK clock;
    PACED_STREAM peer(&clock, 500);
    peer.Bytes("HTTP/1.0 200 OK\r\n");
    // Each line arrives soon enough by itself; only a deadline for the whole header ends the read
    // before all 100 are in.
    for (int i = 0; i < 100; ++i) peer.Bytes("X-Line: " + std::to_string(i) + "\r\n");
    BUFFERED_READER reader(&peer);
    NETVANE_HTTP_HEADER h;
    const int64_t start = clock.now;
    EXPECT_EQ(ReadHttpHeader(&reader, 3, &h, &clock), kReadTimedOut);
    // The 3 seconds are 3000 on this clock, and one pace of 500 is allowed for the receive under
    // way when the deadline passes.
    EXPECT_LE(clock.now - start, 3500);
    // The lines that came before the deadline stay in the record.
    EXPECT_EQ(h.Status, 200);
}

}  // namespace

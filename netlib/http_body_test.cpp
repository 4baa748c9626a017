/*
 * Plays scripted bytes, silences, closes and errors to the body functions. The table checks where
 * a body received into a buffer stops; the tests after it check the number of waits, the text kept
 * after a failure, and which bytes draining leaves on the stream.
 */
#include "netlib/http_body.h"

#include <gtest/gtest.h>

#include <string>

#include "netlib/scripted_stream.h"

namespace {

// A reader of its own for each call: what one call leaves buffered is lost,
// so the checks of what stays unread see only what the call took.
struct READER_OF {
    explicit READER_OF(NET_STREAM* stream) : reader(stream) {}
    // Lets Reader(&peer) stand where a pointer is wanted. The temporary lives until the end of the
    // full expression, so the pointer holds for that call and must not be kept.
    operator BUFFERED_READER*() { return &reader; }
    BUFFERED_READER reader;
};
READER_OF Reader(NET_STREAM* stream) { return READER_OF(stream); }

struct BodyCase {
    const char* name;
    int32_t length;    // announced, 0 for none
    int32_t capacity;
    bool stall;        // the peer goes quiet instead of closing
    const char* want;
};

class BodyToBufferTable : public ::testing::TestWithParam<BodyCase> {};

TEST_P(BodyToBufferTable, StopsWhereItMust) {
    const BodyCase& c = GetParam();
    SCRIPTED_STREAM peer;
    peer.Bytes("0123456789").Bytes("abcdefghij");
    // The late bytes must not appear in the text, since the silence before them has already ended
    // the body.
    if (c.stall) peer.Stall().Bytes("late");
    char buffer[64];
    // With this fill, a missing terminator shows up as extra letters in the comparison.
    memset(buffer, 'Z', sizeof buffer);
    ASSERT_EQ(ReceiveBodyToBuffer(Reader(&peer), 1, c.length, buffer, c.capacity), 0) << c.name;
    EXPECT_STREQ(buffer, c.want) << c.name;
}

// A capacity of 10 leaves 9 bytes for text, hence 012345678; a capacity of 1 has room for the
// terminator alone.
INSTANTIATE_TEST_SUITE_P(
    Bodies, BodyToBufferTable,
    ::testing::Values(BodyCase{"announced and complete", 20, 64, false, "0123456789abcdefghij"},
                      BodyCase{"announced shorter than sent", 12, 64, false, "0123456789ab"},
                      BodyCase{"announced longer, then close", 100, 64, false,
                               "0123456789abcdefghij"},
                      BodyCase{"none announced, until close", 0, 64, false,
                               "0123456789abcdefghij"},
                      BodyCase{"none announced, until quiet", 0, 64, true,
                               "0123456789abcdefghij"},
                      BodyCase{"capacity cuts", 20, 10, false, "012345678"},
                      BodyCase{"capacity one", 20, 1, false, ""}),
    [](const ::testing::TestParamInfo<BodyCase>& info) {
        // GoogleTest does not accept spaces or commas in test names, so they become underscores.
        std::string n = info.param.name;
        for (char& ch : n) {
            if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
        }
        return n;
    });

TEST(BodyToBuffer, SilentPeerEndsAfterOneWait) {
    SCRIPTED_STREAM peer;
    peer.Stall().Bytes("never read");
    char buffer[16] = "x";
    EXPECT_EQ(ReceiveBodyToBuffer(Reader(&peer), 1, 0, buffer, sizeof buffer), 0);
    EXPECT_STREQ(buffer, "");
    // The silent first wait returns before the receive loop, which would have waited a second
    // time.
    EXPECT_EQ(peer.waits(), 1);
}

TEST(BodyToBuffer, FailureAnswersCodeAndTerminatesWhatCame) {
    SCRIPTED_STREAM peer;
    peer.Bytes("part").Fail(10054);
    char buffer[16];
    memset(buffer, 'Z', sizeof buffer);
    EXPECT_EQ(ReceiveBodyToBuffer(Reader(&peer), 1, 100, buffer, sizeof buffer), 10054);
    EXPECT_STREQ(buffer, "part");
}

TEST(DrainBody, ReadsAwayTheLengthAndNoMore) {
    SCRIPTED_STREAM peer;
    std::string body(3000, 'b');
    // The next response starts in the same burst, so taking even one byte too many, if only into
    // the reader's buffer, would shorten what Unread gives.
    peer.Bytes(body + "HTTP/1.0 200 OK\r\n");
    EXPECT_EQ(DrainResponseBody(Reader(&peer), 3000, 1), 0);
    EXPECT_EQ(peer.Unread(), "HTTP/1.0 200 OK\r\n");
}

TEST(DrainBody, EndsAtCloseAndFailsOnStall) {
    SCRIPTED_STREAM closed;
    closed.Bytes("short").Close();
    // A close after 5 of 100 bytes counts as drained, while a silence at the same point fails, as
    // the rest could still come.
    EXPECT_EQ(DrainResponseBody(Reader(&closed), 100, 1), 0);
    SCRIPTED_STREAM stalled;
    stalled.Bytes("short").Stall();
    EXPECT_EQ(DrainResponseBody(Reader(&stalled), 100, 1), -1);
    SCRIPTED_STREAM untouched;
    untouched.Bytes("next");
    EXPECT_EQ(DrainResponseBody(Reader(&untouched), -5, 1), 0);
    EXPECT_EQ(untouched.Unread(), "next");
}

}  // namespace

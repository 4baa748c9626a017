/*
 * Checks the line, block and text transfers against a scripted stream, without a network. Each
 * test queues what the peer does, makes the call, and compares the returned code and buffer with
 * what the stream still holds or has recorded.
 */
#include "netlib/stream_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlib/scripted_stream.h"

namespace {

// The first burst has no line feed, so the function must wait again and append instead of
// returning "220 re".
TEST(ReceiveLine, LineInTwoBurstsComesBackWhole) {
    SCRIPTED_STREAM peer;
    peer.Bytes("220 re").Bytes("ady\r\n250 next\r\n");
    char line[100];
    ASSERT_EQ(ReceiveLine(&peer, line, sizeof line, 5), 0);
    EXPECT_STREQ(line, "220 ready\r\n");
    // Nothing behind the line feed was taken.
    EXPECT_EQ(peer.Unread(), "250 next\r\n");
}

// Five bytes of buffer leave room for four characters. The 11 bytes thus come as 4, 4 and 3, and
// the fourth call finds nothing and gives an empty string.
TEST(ReceiveLine, LongLineComesInPiecesOfCapacityMinusOne) {
    SCRIPTED_STREAM peer;
    peer.Bytes("abcdefghij\n");
    std::vector<std::string> pieces;
    char line[5];
    for (int i = 0; i < 4; ++i) {
        ASSERT_EQ(ReceiveLine(&peer, line, sizeof line, 5), 0);
        pieces.push_back(line);
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{"abcd", "efgh", "ij\n", ""}));
}

// Both cases return 0, so a caller can tell them from a full line only by the missing line feed.
TEST(ReceiveLine, QuietOrClosedPeerGivesWhatCame) {
    SCRIPTED_STREAM stalled;
    stalled.Bytes("par").Stall();
    char line[100];
    EXPECT_EQ(ReceiveLine(&stalled, line, sizeof line, 1), 0);
    EXPECT_STREQ(line, "par");
    SCRIPTED_STREAM closed;
    closed.Close();
    EXPECT_EQ(ReceiveLine(&closed, line, sizeof line, 1), 0);
    EXPECT_STREQ(line, "");
}

// The bytes received before the failure must not turn the result into success.
TEST(ReceiveLine, FailedWaitAnswersItsCode) {
    SCRIPTED_STREAM peer;
    peer.Bytes("ab").Fail(10053);
    char line[100];
    EXPECT_EQ(ReceiveLine(&peer, line, sizeof line, 1), 10053);
}

// Capacity 1 still clears the buffer, a null buffer is left alone, and the peer's bytes stay
// unread for a later call.
TEST(ReceiveLine, TinyCapacitiesReadNothing) {
    SCRIPTED_STREAM peer;
    peer.Bytes("x\n");
    char line[1] = {'z'};
    EXPECT_EQ(ReceiveLine(&peer, line, 1, 1), 0);
    EXPECT_EQ(line[0], '\0');
    EXPECT_EQ(ReceiveLine(&peer, nullptr, 10, 1), 0);
    EXPECT_EQ(peer.Unread(), "x\n");
}

// The buffer still holds "0123" when the quiet stream is read, so the empty result shows that it
// is cleared even when nothing comes.
TEST(ReceiveBytes, OneReceiveAtMostCapacityMinusOne) {
    SCRIPTED_STREAM peer;
    peer.Bytes("0123456789");
    char buffer[5];
    EXPECT_EQ(ReceiveBytes(&peer, buffer, sizeof buffer, 1), 0);
    EXPECT_STREQ(buffer, "0123");
    EXPECT_EQ(peer.receives(), 1);
    SCRIPTED_STREAM quiet;
    quiet.Stall();
    EXPECT_EQ(ReceiveBytes(&quiet, buffer, sizeof buffer, 1), 0);
    EXPECT_STREQ(buffer, "");
}

// An empty text must not reach the stream as a send of zero bytes.
TEST(SendText, LargeTextGoesInPiecesOf65534) {
    SCRIPTED_STREAM peer;
    std::string text(70000, 'q');
    ASSERT_EQ(SendText(&peer, text.c_str()), 0);
    EXPECT_EQ(peer.sendCalls(), (std::vector<int32_t>{65534, 4466}));
    EXPECT_EQ(peer.sent(), text);
    SCRIPTED_STREAM idle;
    EXPECT_EQ(SendText(&idle, ""), 0);
    EXPECT_TRUE(idle.sendCalls().empty());
}

// With at most 1000 bytes taken per send, 2500 bytes need three sends. The E at the end makes a
// lost tail visible among the equal letters.
TEST(SendText, SendTakingPartOfAPieceIsContinuedNotLost) {
    SCRIPTED_STREAM peer;
    peer.LimitSends(1000);
    std::string text(2500, 'r');
    text[2499] = 'E';
    ASSERT_EQ(SendText(&peer, text.c_str()), 0);
    EXPECT_EQ(peer.sent(), text);
}

}  // namespace

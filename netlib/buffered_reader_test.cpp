/*
 * Runs the reader against scripted peers that deliver given bursts, stalls, closes and errors.
 * Counting the receives shows whether bytes came from the buffer or from the stream, which the
 * returned text alone cannot tell. Two of the limit tests share a manual clock between the stream
 * and the limit, so their deadlines pass without real waiting.
 */
#include "netlib/buffered_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlib/paced_stream.h"
#include "netlib/scripted_stream.h"

namespace {

TEST(BufferedReader, LinesComeWholeAndTheRestStaysForRawReads) {
    SCRIPTED_STREAM peer;
    // The second header line is split between the bursts and has to be joined from two receives.
    // The second burst also brings the blank line and the 5 body bytes, which the raw read must
    // then find in the buffer.
    peer.Bytes("HTTP/1.0 200 OK\r\nConte").Bytes("nt-Length: 5\r\n\r\nhello");
    BUFFERED_READER reader(&peer);
    std::vector<std::string> lines;
    char line[100];
    for (int i = 0; i < 3; ++i) {
        READ_END end = READ_END::kQuiet;
        ASSERT_EQ(reader.ReadLine(line, sizeof line, 5, nullptr, &end), 0);
        EXPECT_EQ(end, READ_END::kLineFeed);
        lines.push_back(line);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"HTTP/1.0 200 OK\r\n", "Content-Length: 5\r\n", "\r\n"}));
    // One receive per burst, not per byte; the body is already here.
    EXPECT_EQ(peer.receives(), 2);
    EXPECT_EQ(reader.buffered(), 5);
    char body[10];
    int32_t received = 0;
    ASSERT_EQ(reader.Read(body, sizeof body, 5, &received), 0);
    EXPECT_EQ(std::string(body, static_cast<size_t>(received)), "hello");
    EXPECT_EQ(peer.receives(), 2);
}

TEST(BufferedReader, RawReadWithNothingBufferedReceivesStraightIntoTheCaller) {
    SCRIPTED_STREAM peer;
    const std::string big(200000, 'b');
    peer.Bytes(big).Close();
    BUFFERED_READER reader(&peer);
    std::string got;
    // Larger than the reader's default block of 65536, so the number of receives shows the path
    // taken: straight into the chunk the data comes as 150000 and 50000 bytes, while blocks would
    // need four receives before the close.
    std::vector<char> chunk(150000);
    for (;;) {
        int32_t received = 0;
        READ_END end = READ_END::kData;
        ASSERT_EQ(reader.Read(chunk.data(), static_cast<int32_t>(chunk.size()), 5, &received, &end), 0);
        if (received == 0) {
            EXPECT_EQ(end, READ_END::kClosed);
            break;
        }
        got.append(chunk.data(), static_cast<size_t>(received));
    }
    EXPECT_EQ(got, big);
    EXPECT_EQ(peer.receives(), 3);  // two pieces, and the one that sees the close
}

TEST(BufferedReader, LineLongerThanCapacityComesInPieces) {
    SCRIPTED_STREAM peer;
    peer.Bytes("abcdefghij\nnext\n");
    BUFFERED_READER reader(&peer);
    std::vector<std::string> pieces;
    std::vector<READ_END> ends;
    // Holds four characters and the NUL. "ij\n" fits with its line feed, but "next" uses up the
    // room and leaves its line feed buffered, so it ends as kFull.
    char line[5];
    for (int i = 0; i < 4; ++i) {
        READ_END end = READ_END::kQuiet;
        ASSERT_EQ(reader.ReadLine(line, sizeof line, 5, nullptr, &end), 0);
        pieces.push_back(line);
        ends.push_back(end);
    }
    EXPECT_EQ(pieces, (std::vector<std::string>{"abcd", "efgh", "ij\n", "next"}));
    EXPECT_EQ(ends, (std::vector<READ_END>{READ_END::kFull, READ_END::kFull, READ_END::kLineFeed,
                                           READ_END::kFull}));
}

TEST(BufferedReader, LineWithNulBytesCountsThem) {
    SCRIPTED_STREAM peer;
    // The explicit length keeps the NUL inside the text, where construction from a plain literal
    // would stop after "a". For the same reason the result is compared by the reported length.
    peer.Bytes(std::string("a\0b\r\n", 5));
    BUFFERED_READER reader(&peer);
    char line[20];
    int32_t length = 0;
    ASSERT_EQ(reader.ReadLine(line, sizeof line, 5, &length), 0);
    EXPECT_EQ(std::string(line, static_cast<size_t>(length)), std::string("a\0b\r\n", 5));
}

TEST(BufferedReader, QuietClosedAndFailingPeersEndALine) {
    struct CASE {
        const char* name;
        SCRIPTED_STREAM peer;
        int32_t code;
        const char* text;
        READ_END end;
    };
    CASE cases[3] = {{"quiet", {}, 0, "par", READ_END::kQuiet},
                     {"closed", {}, 0, "par", READ_END::kClosed},
                     {"failed", {}, 10053, "par", READ_END::kFull}};
    // Each peer sends "par" without a line feed, and that part must reach the caller whatever
    // comes next. The "t\n" behind the stall must not be waited for.
    cases[0].peer.Bytes("par").Stall().Bytes("t\n");
    cases[1].peer.Bytes("par").Close();
    cases[2].peer.Bytes("par").Fail(10053);
    for (CASE& c : cases) {
        BUFFERED_READER reader(&c.peer);
        char line[100];
        READ_END end = READ_END::kFull;
        EXPECT_EQ(reader.ReadLine(line, sizeof line, 1, nullptr, &end), c.code) << c.name;
        EXPECT_STREQ(line, c.text) << c.name;
        // After a failure the code is the result, so the end value is not compared.
        if (c.code == 0) {
            EXPECT_EQ(end, c.end) << c.name;
        }
    }
}

TEST(BufferedReader, SingleByteReaderLeavesWhatFollowsTheLineOnTheConnection) {
    SCRIPTED_STREAM peer;
    peer.Bytes("220 ready\r\n250 next\r\n");
    // The 11 bytes of the first line are taken one per receive, so the reader stops right behind
    // the line feed and the second reply is still on the stream.
    BUFFERED_READER reader(&peer, 1);
    char line[100];
    ASSERT_EQ(reader.ReadLine(line, sizeof line, 5), 0);
    EXPECT_STREQ(line, "220 ready\r\n");
    EXPECT_EQ(reader.buffered(), 0);
    EXPECT_EQ(peer.Unread(), "250 next\r\n");
}

TEST(BufferedReader, SmallBlocksAreRaisedToTheSmallest) {
    SCRIPTED_STREAM peer;
    peer.Bytes(std::string(40000, 'x'));
    BUFFERED_READER reader(&peer, 100);
    char piece[10];
    int32_t received = 0;
    ASSERT_EQ(reader.Read(piece, 1, 5, &received), 0);  // straight, nothing buffered
    // Room for a single byte makes the line read fill a block and take 1 byte of it. What stays
    // buffered reveals the block size: 16384 - 1 = 16383, where a block of 100 would leave 99.
    char line[2];
    ASSERT_EQ(reader.ReadLine(line, sizeof line, 5), 0);
    EXPECT_EQ(reader.buffered(), BUFFERED_READER::kSmallestBlock - 1);
}

TEST(BufferedReaderLimit, BudgetEndsAnEndlessLineEarly) {
    SCRIPTED_STREAM peer;
    peer.Bytes("HTTP/1.0 200 OK\r\n").Bytes(std::string(10 * 1024 * 1024, 'h'));
    BUFFERED_READER reader(&peer);
    READ_LIMIT limit(3, 65536);
    char line[1000];
    int32_t code = 0;
    int lines = 0;
    // The first line spends 17 of the 65536 bytes and 65 pieces of 999 follow, so the next call
    // has 584 bytes left and fails there. The bound of 1000 calls stops the loop should the budget
    // not be kept.
    while (code == 0 && lines < 1000) {
        code = reader.ReadLineWithin(&limit, line, sizeof line);
        ++lines;
    }
    EXPECT_EQ(code, kReadTooLong);
    EXPECT_LE(peer.receives(), 3);
}

TEST(BufferedReaderLimit, HeaderThatFillsTheBudgetExactlyPasses) {
    const std::string header = "HTTP/1.0 200 OK\r\n\r\n";
    SCRIPTED_STREAM peer;
    peer.Bytes(header + "body");
    BUFFERED_READER reader(&peer);
    // The budget is 19 bytes, 17 for the status line and 2 for the blank line. The second read
    // brings it to 0 and succeeds because its line feed is found first; the third fails although
    // "body" is buffered.
    READ_LIMIT limit(3, static_cast<int32_t>(header.size()));
    char line[100];
    EXPECT_EQ(reader.ReadLineWithin(&limit, line, sizeof line), 0);
    EXPECT_EQ(reader.ReadLineWithin(&limit, line, sizeof line), 0);
    EXPECT_STREQ(line, "\r\n");
    EXPECT_EQ(reader.ReadLineWithin(&limit, line, sizeof line), kReadTooLong);
}

TEST(BufferedReaderLimit, TrickleEndsAtTheDeadline) {
    MANUAL_CLOCK clock;
    PACED_STREAM peer(&clock, 500);
    for (int i = 0; i < 100; ++i) peer.Bytes("X-Trickle: " + std::to_string(i) + "\r\n");
    BUFFERED_READER reader(&peer);
    READ_LIMIT limit(3, 65536, &clock);
    const int64_t start = clock.now;
    char line[100];
    int32_t code = 0;
    int lines = 0;
    // One line arrives every 500 ms, so the waits begin with 3000, 2500, 2000, 1500, 1000 and 500
    // ms left and are rounded up to 3, 3, 2, 2, 1 and 1 seconds. After six lines the clock stands
    // at the deadline, and the seventh call times out before it receives.
    while (code == 0) {
        code = reader.ReadLineWithin(&limit, line, sizeof line);
        if (code == 0) ++lines;
    }
    EXPECT_EQ(code, kReadTimedOut);
    EXPECT_EQ(lines, 6);
    EXPECT_LE(clock.now - start, 3500);
    // Each wait was given only what was left of the deadline.
    EXPECT_EQ(peer.waitedSeconds.front(), 3);
    EXPECT_EQ(peer.waitedSeconds.back(), 1);
}

TEST(BufferedReaderLimit, QuietPeerEndsTheLineWithoutFailure) {
    MANUAL_CLOCK clock;
    PACED_STREAM peer(&clock, 1000);
    peer.Bytes("HTTP/1.0 200 OK\r\n").Stall();
    BUFFERED_READER reader(&peer);
    READ_LIMIT limit(3, 65536, &clock);
    char line[100];
    ASSERT_EQ(reader.ReadLineWithin(&limit, line, sizeof line), 0);
    READ_END end = READ_END::kData;
    // The first line took 1000 ms, which leaves a wait of 2 seconds. When that wait brings
    // nothing, the quiet end is returned before the deadline is looked at again, so the code is 0
    // and not kReadTimedOut.
    EXPECT_EQ(reader.ReadLineWithin(&limit, line, sizeof line, nullptr, &end), 0);
    EXPECT_EQ(end, READ_END::kQuiet);
    EXPECT_STREQ(line, "");
    EXPECT_EQ(peer.waitedSeconds, (std::vector<int32_t>{3, 2}));
}

}  // namespace

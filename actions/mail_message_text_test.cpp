#include "actions/mail_message_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct RESULT {
    bool complete;
    bool dropped;
    std::string text;
    size_t usedPieces;
};

RESULT Feed(const std::vector<std::string>& pieces, size_t cap = MAIL_MESSAGE_TEXT::kDefaultCap) {
    MAIL_MESSAGE_TEXT message(cap);
    size_t used = 0;
    for (const std::string& piece : pieces) {
        ++used;
        if (message.Add(piece.data(), piece.size())) break;
    }
    return {message.complete(), message.dropped(), std::string(message.text(), message.length()), used};
}

TEST(MailMessageText, UnstuffsDotLinesAndStopsAtTheTerminator) {
    struct CASE {
        const char* name;
        std::vector<std::string> pieces;
        bool complete;
        std::string text;
        size_t usedPieces;
    } cases[] = {
        {"empty message", {".\r\n"}, true, "", 1},
        {"plain lines", {"a\r\n", "b\r\n", ".\r\n", "next\r\n"}, true, "a\r\nb\r\n", 3},
        {"stuffed dots", {"..\r\n", "..x\r\n", "...\r\n", ".\r\n"}, true, ".\r\n.x\r\n..\r\n", 4},
        {"dot inside a line", {"a.\r\n", "b..c\r\n", ".\r\n"}, true, "a.\r\nb..c\r\n", 3},
        // The continuation of a long line is no line start: neither its dot
        // nor a ".\r\n" in it counts.
        {"long line in pieces", {"abc", ".\r\n", "..d", ".\r\n", ".\r\n"}, true, "abc.\r\n.d.\r\n", 5},
        {"no terminator yet", {"a\r\n", ".x"}, false, "a\r\nx", 2},
        {"bare line feed is no terminator", {".\n", ".\r\n"}, true, "\n", 2},
    };
    for (const CASE& c : cases) {
        RESULT r = Feed(c.pieces);
        EXPECT_EQ(r.complete, c.complete) << c.name;
        EXPECT_FALSE(r.dropped) << c.name;
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.usedPieces, c.usedPieces) << c.name;
    }
}

// A message far beyond the first block grows byte-exact.
TEST(MailMessageText, GrowsWellPastItsFirstBlock) {
    std::string line = std::string(997, 'x') + "\r\n";
    std::vector<std::string> pieces(3000, line);
    pieces[1500] = ".." + line;
    pieces.push_back(".\r\n");
    std::string expected;
    for (size_t i = 0; i + 1 < pieces.size(); ++i) expected += i == 1500 ? "." + line : line;
    RESULT r = Feed(pieces);
    EXPECT_TRUE(r.complete);
    EXPECT_EQ(r.text.size(), expected.size());
    EXPECT_TRUE(r.text == expected);
}

// Over the cap the message is read on to its end, so that the next reply is
// in step, but nothing of it is kept.
TEST(MailMessageText, OverTheCapIsReadToTheEndAndDropped) {
    struct CASE {
        size_t cap;
        bool dropped;
    } cases[] = {{8, false}, {7, true}, {0, true}};
    for (const CASE& c : cases) {
        RESULT r = Feed({"abc\r\n", "d\r\n", ".\r\n", "after\r\n"}, c.cap);
        EXPECT_TRUE(r.complete) << c.cap;
        EXPECT_EQ(r.dropped, c.dropped) << c.cap;
        EXPECT_EQ(r.text, c.dropped ? "" : "abc\r\nd\r\n") << c.cap;
        EXPECT_EQ(r.usedPieces, 3u) << c.cap;
    }
}

}  // namespace

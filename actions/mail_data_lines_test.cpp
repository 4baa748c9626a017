/*
 * Checks the line-end and leading-dot rules of MAIL_DATA_LINES on whole and split input. The local
 * Convert feeds the pieces to one object, so its state carries over as it would in a long mail.
 */
#include "actions/mail_data_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::string Convert(const std::vector<std::string>& pieces) {
    MAIL_DATA_LINES lines;
    std::string out;
    for (const std::string& piece : pieces) {
        std::string buffer(static_cast<size_t>(MAIL_DATA_LINES::OutputBound(static_cast<int>(piece.size()))), '\0');
        int n = lines.Convert(piece.data(), static_cast<int>(piece.size()), &buffer[0]);
        out += buffer.substr(0, static_cast<size_t>(n));
    }
    return out;
}

TEST(MailDataLines, LineEndsAndLeadingDots) {
    // In "a\n\rb" the LF and CR are two line ends, since only CR LF is a pair. In "ab", ".c" the
    // dot opens a piece but not a line and stays single.
    struct CASE {
        std::vector<std::string> pieces;
        std::string out;
    } cases[] = {
        {{"."}, ".."},
        {{".\r\n"}, "..\r\n"},
        {{"a\r\n.\r\nb"}, "a\r\n..\r\nb"},
        {{"a\nb"}, "a\r\nb"},
        {{"a\rb"}, "a\r\nb"},
        {{"a\n\rb"}, "a\r\n\r\nb"},
        {{"a.b\r\n..c"}, "a.b\r\n...c"},
        {{"a\r", "\nb"}, "a\r\nb"},
        {{"a\r", ".b"}, "a\r\n..b"},
        {{"a\n", ".b"}, "a\r\n..b"},
        {{"ab", ".c"}, "ab.c"},
        {{"\n\n"}, "\r\n\r\n"},
    };
    for (const CASE& c : cases) EXPECT_EQ(Convert(c.pieces), c.out) << c.pieces[0];
}

TEST(MailDataLines, WorstCaseStaysWithinTheBound) {
    // Each LF grows to two bytes, so 1000 bytes fill the bound of 2000 exactly.
    std::string input(1000, '\n');
    EXPECT_EQ(Convert({input}).size(), static_cast<size_t>(MAIL_DATA_LINES::OutputBound(1000)));
}

}  // namespace

/*
 * Checks the escaping of line ends, the exact capacity limit and the handling of null and negative
 * input.
 */
#include "netlib/request_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(RequestText, LineEndsInFieldsCannotStartNewHeaderLines) {
    REQUEST_TEXT request;
    request.Add("GET ");
    request.AddField("/a?x=1\r\nX-Injected: 1");
    request.Add(" HTTP/1.0\r\nHost: ");
    request.AddField("srv\nEvil: 2");
    request.Add("\r\n\r\n");
    EXPECT_TRUE(request.fits());
    EXPECT_STREQ(request.text(),
                 "GET /a?x=1%0D%0AX-Injected: 1 HTTP/1.0\r\nHost: srv%0AEvil: 2\r\n\r\n");
    EXPECT_EQ(request.length(), static_cast<int32_t>(strlen(request.text())));
}

TEST(RequestText, TextThatDoesNotFitIsMarked) {
    REQUEST_TEXT exact;
    // 1999 characters and the terminator fill the buffer exactly.
    exact.Add(std::string(kRequestCapacity - 1, 'a').c_str());
    EXPECT_TRUE(exact.fits());
    REQUEST_TEXT over;
    over.Add(std::string(kRequestCapacity - 2, 'a').c_str());
    // After 1998 characters the percent sign takes the last free place and the next character
    // fails, so length() stops at 1999.
    over.AddField("\n");  // its encoded form needs three characters
    EXPECT_FALSE(over.fits());
    // Later additions must not bring fits() back to true.
    over.Add("more");
    EXPECT_FALSE(over.fits());
    EXPECT_LE(over.length(), kRequestCapacity - 1);
}

TEST(RequestText, NumbersAndNullTexts) {
    REQUEST_TEXT request;
    request.Add(nullptr);
    request.AddField(nullptr);
    request.AddNumber(-42);
    EXPECT_STREQ(request.text(), "-42");
}

}  // namespace

/*
 * Writes small files to a temporary directory, sends them to a scripted peer and compares the text
 * it recorded: how lines are laid out, that a larger file comes out as one unbroken encoding, and
 * the answer when no file can be opened.
 */
#include "netlib/file_base64_send.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/base64.h"
#include "netlib/scripted_stream.h"
#include "tests/support/test_support.h"

namespace {

std::string SendFile(const std::string& content, int32_t* code) {
    testsupport::TempDir dir;
    const std::string path = dir.join("f.bin");
    EXPECT_TRUE(testsupport::WriteFile(path, content));
    SCRIPTED_STREAM peer;
    *code = SendFileBase64(&peer, path.c_str());
    return peer.sent();
}

TEST(SendFileBase64, LineLayout) {
    int32_t code = -9;
    EXPECT_EQ(SendFile("", &code), "");
    EXPECT_EQ(code, 0);
    // 60 bytes become 60 / 3 * 4 = 80 characters, exactly one full line, and its CR LF makes 82.
    std::string sixty = SendFile(std::string(60, 'a'), &code);
    EXPECT_EQ(sixty.size(), 82u);
    EXPECT_EQ(sixty.substr(80), "\r\n");
    // The 61st byte opens a second line at offset 82; that short last line gets padding but no
    // line end.
    std::string sixtyOne = SendFile(std::string(61, 'a'), &code);
    EXPECT_EQ(sixtyOne.substr(82), "YQ==");
}

TEST(SendFileBase64, BlocksJoinIntoOneEncodingOfTheWholeFile) {
    std::string content;
    for (int i = 0; i < 50000; ++i) content += static_cast<char>(i * 7 % 256);
    // A zero byte is data like the rest and must not end the content.
    content[100] = '\0';
    int32_t code = -9;
    std::string sent = SendFile(content, &code);
    ASSERT_EQ(code, 0);
    std::string whole(Base64SizeBound(static_cast<int>(content.size()), 80, 0), '\0');
    int n = Base64Encode(content.data(), static_cast<int>(content.size()), &whole[0],
                         static_cast<int>(whole.size()), 80, 0);
    ASSERT_GT(n, 0);
    whole.resize(static_cast<size_t>(n));
    EXPECT_EQ(sent, whole);
}

TEST(SendFileBase64, MissingFileAnswersMinusTwo) {
    SCRIPTED_STREAM peer;
    EXPECT_EQ(SendFileBase64(&peer, "/nonexistent/dir/file.bin"), -2);
    EXPECT_EQ(SendFileBase64(&peer, nullptr), -2);
}

}  // namespace

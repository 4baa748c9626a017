/*
 * Checks SplitUrl with a table of URLs and their expected parts, then with outputs that are null,
 * too small or shorter than the text. The table shares one test body; the other cases need their
 * own buffers and capacities.
 */
#include "netlib/url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct UrlCase {
    const char* url;
    const char* scheme;
    const char* host;
    int32_t port;
    const char* path;
};

class SplitUrlTable : public ::testing::TestWithParam<UrlCase> {};

TEST_P(SplitUrlTable, SplitsIntoParts) {
    const UrlCase& c = GetParam();
    // These starting values match no expected result in the table, so an output that SplitUrl
    // leaves untouched fails the test.
    char scheme[64] = "x", host[64] = "x", path[64] = "x";
    int32_t port = -5;
    SplitUrl(c.url, scheme, sizeof scheme, host, sizeof host, path, sizeof path, &port);
    EXPECT_STREQ(scheme, c.scheme);
    EXPECT_STREQ(host, c.host);
    EXPECT_EQ(port, c.port);
    EXPECT_STREQ(path, c.path);
}

INSTANTIATE_TEST_SUITE_P(
    Urls, SplitUrlTable,
    ::testing::Values(UrlCase{"ftp://srv:8080/a/b?x=1", "ftp", "srv", 8080, "/a/b?x=1"},
                      UrlCase{"srv/index.html", "", "srv", 0, "/index.html"},
                      UrlCase{"//srv", "", "srv", 0, ""},
                      UrlCase{"FTP://Srv", "FTP", "Srv", 0, ""},
                      UrlCase{"http://h:  12x/p", "http", "h", 12, "/p"},
                      UrlCase{"http://h:/p", "http", "h", 0, "/p"},
                      UrlCase{"http:///p", "http", "", 0, "/p"},
                      UrlCase{"a://b://c/d", "a", "b", 0, "//c/d"},
                      UrlCase{"", "", "", 0, ""}));

TEST(SplitUrl, CapacityOneLeavesOutputEmptyAndFillsOthers) {
    char scheme[1] = {'x'};
    char host[64], path[64];
    int32_t port = 0;
    SplitUrl("http://srv:81/p", scheme, 1, host, sizeof host, path, sizeof path, &port);
    // The clearing step replaced the 'x'; the copying step skips a capacity of 1.
    EXPECT_EQ(scheme[0], '\0');
    EXPECT_STREQ(host, "srv");
    EXPECT_STREQ(path, "/p");
    EXPECT_EQ(port, 81);
}

TEST(SplitUrl, AbsentOutputsAndOverlongPartsAreSafe) {
    SplitUrl("http://srv/p", nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    SplitUrl(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr);
    // The host part is cut at 999 characters before the port is looked for.
    std::string url = "http://" + std::string(1200, 'h') + ":99/p";
    char host[2000], path[16];
    int32_t port = -1;
    SplitUrl(url.c_str(), nullptr, 0, host, sizeof host, path, sizeof path, &port);
    EXPECT_EQ(std::string(host), std::string(999, 'h'));
    // The cut removed ":99" along with the last 201 letters, so no colon was found. The path is
    // taken from the uncut URL and survives.
    EXPECT_EQ(port, 0);
    EXPECT_STREQ(path, "/p");
    // Room for three characters and the NUL, so "http" is cut to "htt".
    char small[4];
    SplitUrl(url.c_str(), small, sizeof small, nullptr, 0, nullptr, 0, nullptr);
    EXPECT_STREQ(small, "htt");
}

}  // namespace

/*
 * Runs SplitUrl over one table of URLs that must split and one that must be refused. Both go
 * through Split, which passes the array sizes of PARTS as capacities, so the lengths in the
 * refused table depend on those sizes.
 */
#include "engine/split_url.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// The capacities the HTTP request passes.
struct PARTS {
    char protocol[20];
    char host[100];
    int32_t port;
    char path[2000];
};

int Split(const char* url, PARTS* parts) {
    return SplitUrl(url, parts->protocol, sizeof parts->protocol, parts->host, sizeof parts->host,
                    &parts->port, parts->path, sizeof parts->path);
}

}  // namespace

TEST(SplitUrl, Parts) {
    const struct {
        const char* url;
        const char* protocol;
        const char* host;
        int32_t port;
        const char* path;
    } cases[] = {
        {"http://example.org/index.html", "http", "example.org", 80, "/index.html"},
        {"HTTPS://example.org:8443", "HTTPS", "example.org", 8443, "/"},
        {"intranet:8080/status?x=1", "HTTP", "intranet", 8080, "/status?x=1"},
        {"intranet", "HTTP", "intranet", 80, "/"},
        {"svn+ssh://h/", "svn+ssh", "h", 80, "/"},
        // A "://" later in the text is no scheme separator.
        {"host/r?to=http://other/", "HTTP", "host", 80, "/r?to=http://other/"},
        {"h:65535/", "HTTP", "h", 65535, "/"},
    };
    for (const auto& c : cases) {
        // The parts start uninitialised, so the expected values must come from SplitUrl, defaults
        // included.
        PARTS parts;
        ASSERT_EQ(Split(c.url, &parts), 0) << c.url;
        EXPECT_STREQ(parts.protocol, c.protocol) << c.url;
        EXPECT_STREQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_STREQ(parts.path, c.path) << c.url;
    }
}

TEST(SplitUrl, RefusesCutPartsAndBadPorts) {
    // With the terminator, 100 characters need 101 bytes and miss host[100] by one; 99 fill it
    // exactly.
    std::string longHost(100, 'h');
    std::string fittingHost(99, 'h');
    // The path starts at the "/", so it has 2000 characters and needs one byte more than
    // path[2000] has.
    std::string longPath = "h/" + std::string(1999, 'p');
    // The scheme "verylongschemename123" has 21 characters, too many for protocol[20]. "123456"
    // fails on its sixth digit and "-8080" on the minus sign, before the range is looked at.
    const std::string cases[] = {
        "http://" + longHost + "/",
        "verylongschemename123://h/",
        longPath,
        "h:letters/",
        "h:-8080/",
        "h:0/",
        "h:65536/",
        "h:/",
        "h:123456/",
        "1http://other/",  // no scheme, so the colon opens an empty port
    };
    for (const std::string& url : cases) {
        PARTS parts;
        EXPECT_EQ(Split(url.c_str(), &parts), -1) << url;
        EXPECT_STREQ(parts.host, "") << url;
        EXPECT_EQ(parts.port, 0) << url;
    }
    PARTS parts;
    // The longest host that fits is accepted, which shows that the refusal above is not one
    // character too strict.
    EXPECT_EQ(Split(("http://" + fittingHost).c_str(), &parts), 0);
    EXPECT_EQ(std::string(parts.host), fittingHost);
}

/*
 * Checks how a configuration record becomes stored settings, what ProxyForUrl answers from them
 * and how a script's answer is parsed. Config builds a record, InstallProxySettings stores it and
 * LookUp asks for a proxy, with fakes in place of script detection and evaluation. The settings
 * are process-wide and carry over between tests, so a test installs the mode it depends on first.
 * The debug tests read the captured log lines as well.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "netlib/debug_capture_test_support.h"
#include "netlib/proxy_settings.h"

namespace {

char* DetectNothing() { return nullptr; }
char* DetectScript() {
    // Taken from malloc because the settings keep this text and later free it. Its 27 characters
    // and the terminator fit the 32 bytes.
    char* text = static_cast<char*>(malloc(32));
    strcpy(text, "http://127.0.0.1:8/wpad.dat");
    return text;
}

int32_t LookupCalls = 0;
// Does not look at the capacity: host needs 9 bytes for "scripted". The test with the 8 byte
// buffer never gets this far, as its calls end at the output check or in mode 1.
int32_t FakeLookup(const char*, char* host, int32_t capacity, int32_t* port) {
    LookupCalls++;
    strcpy(host, "scripted");
    *port = 8080;
    return 0;
}

// The script URL and the credentials are filled in for every mode, so a test can see which of them
// a mode leaves alone.
NETVANE_PROXY_CONFIG Config(uint32_t mode, const char* host, uint32_t port) {
    NETVANE_PROXY_CONFIG config = {};
    config.ProxyMode = mode;
    config.ProxyHost = host;
    config.ProxyPort = port;
    config.AutoConfigUrl = "http://127.0.0.1:9/proxy.pac";
    config.ProxyUser = "CORP\\joe";
    config.ProxyPassword = "s3cret";
    return config;
}

struct Lookup {
    std::string host;
    int32_t port;
    int32_t result;
};
Lookup LookUp(const char* url = "http://origin.test/") {
    char host[64];
    // No valid answer is -1, so a port that was not written would show.
    int32_t port = -1;
    int32_t result = ProxyForUrl(url, host, sizeof host, &port, FakeLookup);
    return {host, port, result};
}

TEST(ProxySettings, ModesAndPorts) {
    NETVANE_PROXY_CONFIG config = Config(1, "proxy.test", 0);
    InstallProxySettings(&config, DetectNothing);
    Lookup got = LookUp();
    EXPECT_EQ("proxy.test", got.host);
    EXPECT_EQ(3128, got.port);

    // A fixed proxy without a host still answers 0 and its port, with "" as the host.
    config = Config(1, nullptr, 8000);
    InstallProxySettings(&config, DetectNothing);
    got = LookUp();
    EXPECT_EQ("", got.host);
    EXPECT_EQ(8000, got.port);

    config = Config(2, nullptr, 0);
    // The counter is shared by the tests, so it is reset before it is checked.
    LookupCalls = 0;
    InstallProxySettings(&config, DetectNothing);
    got = LookUp();
    EXPECT_EQ("scripted", got.host);
    EXPECT_EQ(1, LookupCalls);
    EXPECT_STREQ("http://127.0.0.1:9/proxy.pac", StoredProxySettings().autoConfigUrl);

    // An unknown mode must undo the script mode installed just before, not keep it.
    config = Config(7, "proxy.test", 1);
    InstallProxySettings(&config, DetectNothing);
    EXPECT_EQ(0u, StoredProxySettings().mode);
    got = LookUp();
    EXPECT_EQ("", got.host);
    EXPECT_EQ(0, got.port);
}

TEST(ProxySettings, DetectionFindsOrLeavesDirect) {
    DEBUG_CAPTURE debug;
    NETVANE_PROXY_CONFIG config = Config(3, nullptr, 0);
    InstallProxySettings(&config, DetectNothing);
    EXPECT_EQ(0u, StoredProxySettings().mode);
    // The record does name a script URL, but mode 3 ignores it and drops the stored one.
    EXPECT_EQ(nullptr, StoredProxySettings().autoConfigUrl);
    EXPECT_EQ(std::string::npos, debug.joined().find("ProxyAutoConfig returnd"));

    // Finding a script turns the requested mode 3 into the stored mode 2.
    InstallProxySettings(&config, DetectScript);
    EXPECT_EQ(2u, StoredProxySettings().mode);
    EXPECT_EQ(0, StoredProxySettings().port);
    EXPECT_NE(std::string::npos,
              debug.joined().find("  - ProxyAutoConfig returnd: http://127.0.0.1:8/wpad.dat\n"));
}

TEST(ProxySettings, NoRecordKeepsCredentials) {
    NETVANE_PROXY_CONFIG config = Config(1, "proxy.test", 0);
    InstallProxySettings(&config, DetectNothing);
    // Dropping the record switches the proxy off but leaves the user and password for a later
    // authorization.
    InstallProxySettings(nullptr, DetectNothing);
    EXPECT_EQ(0u, StoredProxySettings().mode);
    EXPECT_STREQ("CORP\\joe", StoredProxySettings().user);
    EXPECT_STREQ("s3cret", StoredProxySettings().password);
}

TEST(ProxySettings, DebugTextsNeverShowThePassword) {
    DEBUG_CAPTURE debug;
    NETVANE_PROXY_CONFIG config = Config(1, "proxy.test", 8080);
    InstallProxySettings(&config, DetectNothing);
    // The stored script URL stays from earlier installations; mode 1 keeps it.
    ASSERT_EQ(4u, debug.texts().size());
    EXPECT_EQ("  - ProxyConfig", debug.texts()[0]);
    EXPECT_EQ("    Mode 1, Host proxy.test, Port 8080", debug.texts()[1]);
    EXPECT_EQ("    Username: CORP\\joe, Passwort: set", debug.texts()[2]);
    // Only the label is compared, since the URL depends on which tests ran earlier.
    EXPECT_EQ(0u, debug.texts()[3].find("    Url: "));
    EXPECT_EQ(std::string::npos, debug.joined().find("s3cret"));

    DEBUG_CAPTURE again;
    // An empty password is reported like a missing one.
    config.ProxyPassword = "";
    InstallProxySettings(&config, DetectNothing);
    EXPECT_NE(std::string::npos, again.joined().find("Passwort: not set"));
}

TEST(ProxySettings, MissingOutputs) {
    char host[8];
    int32_t port;
    // These three calls are refused before the mode is read, so they need no install of their own.
    EXPECT_EQ(1, ProxyForUrl("http://x/", host, sizeof host, nullptr, FakeLookup));
    EXPECT_EQ(1, ProxyForUrl("http://x/", nullptr, 8, &port, FakeLookup));
    EXPECT_EQ(1, ProxyForUrl("http://x/", host, 0, &port, FakeLookup));
    NETVANE_PROXY_CONFIG config = Config(1, "a-long-proxy-name", 1);
    InstallProxySettings(&config, DetectNothing);
    EXPECT_EQ(0, ProxyForUrl("http://x/", host, sizeof host, &port, FakeLookup));
    // Eight bytes hold seven characters and the terminator; the cut host still answers 0.
    EXPECT_STREQ("a-long-", host);
}

TEST(ProxySettings, ScriptAnswers) {
    const struct {
        const wchar_t* answer;
        const wchar_t* host;
        int32_t port;
    } cases[] = {
        {L"proxy1:3128; proxy2:8080", L"proxy1", 3128},
        {L"proxy1:3128;proxy2:8080", L"proxy1", 3128},
        {L"http=proxy.test:3128", L"proxy.test", 3128},
        {L"proxy.test", L"proxy.test", 80},
        {L"http://proxy.test:8000", L"proxy.test", 8000},
        {L"http=http://proxy.test:81 https=other:82", L"proxy.test", 81},
        {L"proxy\t:9", L"proxy", 80},
        {L"p:x12", L"p", 0},
    };
    // In "proxy\t:9" the entry ends at the tab, so ":9" is not seen and the port stays 80. In
    // "p:x12" a colon is present but no digit follows it, which reads as 0 and not as the default.
    for (const auto& c : cases) {
        wchar_t host[64];
        int32_t port = -1;
        ParseProxyEntry(c.answer, host, 64, &port);
        EXPECT_EQ(std::wstring(c.host), std::wstring(host));
        EXPECT_EQ(c.port, port);
    }
    wchar_t small[4];
    int32_t port;
    // Four places hold "pro" and the terminator. The port is read from the full text, so the short
    // host buffer does not affect it.
    ParseProxyEntry(L"proxy.test:1", small, 4, &port);
    EXPECT_EQ(std::wstring(L"pro"), std::wstring(small));
    EXPECT_EQ(1, port);
}

}  // namespace

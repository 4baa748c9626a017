/*
 * Checks the cutting and delivery of debug texts, the silence without a hook, and the masking of
 * authorization values. The hook takes a plain function, so the texts go into globals; the fixture
 * clears them before each of its tests and removes the hook afterwards.
 */
#include "netlib/debug_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "netlib/credential_mask.h"

namespace {

std::vector<std::string> g_texts;
uint32_t g_value = 0;

void NETVANE_STDCALL Collect(const char* text, uint32_t value) {
    g_texts.push_back(text);
    g_value = value;
}

class DebugLogTest : public ::testing::Test {
protected:
    void SetUp() override { g_texts.clear(); }
    void TearDown() override { SetDebugHook(nullptr, 0); }
};

TEST_F(DebugLogTest, LongTextIsCutTo499) {
    SetDebugHook(Collect, 77);
    DebugLog("  - %s", std::string(600, 'x').c_str());
    ASSERT_EQ(g_texts.size(), 1u);
    // The 4 characters of the prefix and 495 of the 600 x make up the 499.
    EXPECT_EQ(g_texts[0], "  - " + std::string(495, 'x'));
    EXPECT_EQ(g_value, 77u);
}

TEST_F(DebugLogTest, NoHookNoCall) {
    SetDebugHook(Collect, 1);
    SetDebugHook(nullptr, 0);
    DebugLog("%s", "dropped");
    EXPECT_TRUE(g_texts.empty());
}

TEST(CredentialMask, KeepsSchemeHidesRest) {
    struct {
        const char* value;
        const char* shown;
    } cases[] = {{"Basic dXNlcjpwYXNz", "Basic ********"},
                 {"Digest username=\"u\", response=\"abc\"", "Digest ********"},
                 {"token", "********"},
                 {"", ""},
                 {nullptr, ""}};
    for (const auto& c : cases) {
        char out[64];
        MaskAuthorizationValue(c.value, out, sizeof out);
        EXPECT_STREQ(out, c.shown);
    }
    // Room for three characters and the NUL, so the cut falls inside the scheme word and no stars
    // fit.
    char tiny[4];
    MaskAuthorizationValue("Basic secret", tiny, sizeof tiny);
    EXPECT_STREQ(tiny, "Bas");
}

}  // namespace

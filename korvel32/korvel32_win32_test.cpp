/*
 * Runs the helper library against the real registry, translation tables in a temporary directory
 * and an installed probe service. The registry tests write below a key of their own, which the
 * fixture removes after each test. The chosen language and table stay in force between calls, so
 * the translation and service tests select theirs before they compare any text.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "korvel32/korvel32.h"
#include "tests/support/probe_service_win32.h"
#include "tests/support/test_support.h"

namespace {

const char kRoot[] = "Software\\PlmTest\\Korvel32";

class Korvel32Registry : public ::testing::Test {
protected:
    void TearDown() override {
        // The tree goes first, because RegDeleteKeyA removes only a key that has no subkeys.
        RegDeleteTreeA(HKEY_LOCAL_MACHINE, kRoot);
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, "Software\\PlmTest");
    }
};

// Reads past the library, so a test sees the stored type and text and not the library's own view
// of them.
std::string RawValue(const char* key, const char* name, DWORD* type) {
    char data[200] = "";
    DWORD size = sizeof data;
    const std::string path = std::string(kRoot) + "\\" + key;
    // RRF_RT_ANY accepts every type, which lets the caller check for REG_SZ itself.
    if (RegGetValueA(HKEY_LOCAL_MACHINE, path.c_str(), name, RRF_RT_ANY, type, data, &size) != ERROR_SUCCESS)
        return "<missing>";
    return data;
}

TEST_F(Korvel32Registry, NumbersTravelAsDecimalTextInStringValues) {
    // The smallest number is written as a difference because 2147483648 does not fit an int before
    // the minus sign is applied.
    const int32_t numbers[] = {0, 8, -1, 2147483647, -2147483647 - 1};
    for (int32_t n : numbers) {
        ASSERT_EQ(0, Korvel_WriteLongToHKLM(kRoot, "Settings", "Number", n));
        DWORD type = 0;
        EXPECT_EQ(std::to_string(n), RawValue("Settings", "Number", &type));
        EXPECT_EQ(static_cast<DWORD>(REG_SZ), type);
        // The default 5 is not among the numbers, so a read that fell back to it would fail the
        // comparison.
        EXPECT_EQ(n, Korvel_ReadLongFromHKLM(kRoot, "Settings", "Number", 5));
        EXPECT_EQ(n, Korvel_ReadLongFromRegistry(HKEY_LOCAL_MACHINE, kRoot, 0, "Settings", "Number", 5));
    }
}

TEST_F(Korvel32Registry, WhatDoesNotReadAsTextGivesTheDefault) {
    EXPECT_EQ(49, Korvel_ReadLongFromHKLM(kRoot, "Settings", "Missing", 49));
    // A number stored the other way is not the service's form.
    HKEY key;
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExA(HKEY_LOCAL_MACHINE, (std::string(kRoot) + "\\Settings").c_str(), 0,
                                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    const DWORD word = 12;
    RegSetValueExA(key, "Dword", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&word), sizeof word);
    // Six bytes are the five characters of " 42kB" and the terminator.
    RegSetValueExA(key, "Text", 0, REG_SZ, reinterpret_cast<const BYTE*>(" 42kB"), 6);
    RegCloseKey(key);
    // Only the value 12 is ruled out here; which other number comes back is left open.
    EXPECT_NE(12, Korvel_ReadLongFromHKLM(kRoot, "Settings", "Dword", 7));
    // The leading blank is skipped and reading stops at the "k", so 42 is expected and not the
    // default 7.
    EXPECT_EQ(42, Korvel_ReadLongFromHKLM(kRoot, "Settings", "Text", 7));

    char text[8];
    Korvel_ReadStringFromHKLM(kRoot, "Settings", "Missing", "dflt", text, sizeof text);
    EXPECT_STREQ("dflt", text);
    // The text has 19 characters and the buffer holds 7 and a terminator: the default is expected,
    // not a shortened value.
    ASSERT_EQ(0, Korvel_WriteStringToHKLM(kRoot, "Settings", "Long", "far too long for it"));
    Korvel_ReadStringFromHKLM(kRoot, "Settings", "Long", "dflt", text, sizeof text);
    EXPECT_STREQ("dflt", text);
    // A null text is stored as an empty value. It then exists, so reading gives "" and not the
    // default.
    ASSERT_EQ(0, Korvel_WriteStringToHKLM(kRoot, "Settings", "Null", nullptr));
    Korvel_ReadStringFromHKLM(kRoot, "Settings", "Null", "dflt", text, sizeof text);
    EXPECT_STREQ("", text);
}

TEST(Korvel32Translation, TableOfTheLanguageTranslatesOnlyItsModule) {
    testsupport::TempDir dir;
    // An equals sign inside a source text has to be escaped, as a plain one separates source from
    // translation: "a\x3Db=a is b" maps "a=b" to "a is b".
    testsupport::WriteFile(dir.join("korvel-044.txt"),
                           "; comment\r\n[CONFIG]\r\nAbbrechen=Cancel\r\nDatum|68\\tZeit|72=Date|68\\tTime|72\r\n"
                           "a\\x3Db=a is b\r\n[OTHER]\r\nOk=Fine\r\n");
    // Language 44 selects the file with the number padded to three digits, korvel-044.txt.
    Quvo_UseKorvelStandard(dir.path().c_str(), 44);
    struct CASE {
        const char* module;
        const char* text;
        const char* expected;
    };
    // The second case names the module in small letters and still expects the section [CONFIG] to
    // apply.
    const CASE cases[] = {
        {"CONFIG", "Abbrechen", "Cancel"},
        {"config", "Datum|68\tZeit|72", "Date|68\tTime|72"},
        {"CONFIG", "a=b", "a is b"},
        {"CONFIG", "Ok", "Ok"},  // only in another module
        {"CONFIG", "Unbekannt", "Unbekannt"},
    };
    for (const CASE& c : cases) {
        char text[100];
        lstrcpyA(text, c.text);
        Quvo_TranslateString(c.module, 0, text, sizeof text);
        EXPECT_STREQ(c.expected, text) << c.text;
    }

    // The assistant hands the texts met without a translation to the table.
    KORVEL_ASSISTANCE block = {};
    // This has to follow the loop above, whose failed lookups are what the assistant collects.
    ASSERT_EQ(1, Quvo_OpenAssistance(&block));
    EXPECT_EQ(2, Quvo_PerformAssistance(&block, nullptr, "CONFIG"));  // "Ok" and "Unbekannt"
    Quvo_CloseAssistance(&block);
    EXPECT_NE(std::string::npos, testsupport::ReadFile(dir.join("korvel-044.txt")).find("Unbekannt=Unbekannt"));

    // 49 is the resource language: texts stay as written, and the assistant answers 0 when opened.
    Quvo_UseKorvelStandard(dir.path().c_str(), 49);
    char text[100] = "Abbrechen";
    Quvo_TranslateString("CONFIG", 0, text, sizeof text);
    EXPECT_STREQ("Abbrechen", text);
    KORVEL_ASSISTANCE none = {};
    EXPECT_EQ(0, Quvo_OpenAssistance(&none));
}

// The test service: the probe program, installed for this test only.
class Korvel32Service : public ::testing::Test {
protected:
    static constexpr const char* kName = "PlmKorvelProbe";
    // A failed assertion here keeps the test body from running, so the body can use the handle
    // without a check.
    void SetUp() override { ASSERT_NE(nullptr, probe_.handle()) << probe_.error(); }
    testsupport::ProbeService probe_{kName};
};

TEST_F(Korvel32Service, StateAndItsText) {
    // The expected texts are German, so a language left over from another test must not apply.
    Quvo_UseKorvelStandard("", 49);
    char text[200];
    EXPECT_EQ(1, Korvel_GetServiceStatusText(kName, text, sizeof text, 0));
    EXPECT_STREQ("Angehalten", text);
    EXPECT_EQ(1, Korvel_GetServiceStatus(kName));

    ASSERT_TRUE(StartServiceA(probe_.handle(), 0, nullptr)) << GetLastError();
    // StartServiceA returns before the service reports that it is running, so the state is awaited
    // before it is compared.
    ASSERT_TRUE(probe_.WaitFor(SERVICE_RUNNING));
    EXPECT_EQ(4, Korvel_GetServiceStatusText(kName, text, sizeof text, 0));
    EXPECT_STREQ("Gestartet", text);

    // A service that does not exist and a blank name both answer state 0; only the text tells them
    // apart.
    EXPECT_EQ(0, Korvel_GetServiceStatusText("PlmNoSuchService", text, sizeof text, 0));
    EXPECT_STREQ("Nicht installiert", text);
    EXPECT_EQ(0, Korvel_GetServiceStatus("PlmNoSuchService"));
    EXPECT_EQ(0, Korvel_GetServiceStatusText("", text, sizeof text, 0));
    EXPECT_STREQ("", text);
}

}  // namespace

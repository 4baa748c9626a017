#include "foundation/catalogue.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "foundation/paths.h"

namespace {

// A catalogue of a language no delivered file has, beside this program.
constexpr int32_t kLanguage = 913;

std::string CataloguePath() {
    char dir[MAX_PATH];
    GetModuleFileNameA(nullptr, dir, sizeof dir);
    CutLastComponent(dir);
    char name[32];
    CatalogFileName(kLanguage, name, sizeof name);
    return std::string(dir) + "\\" + name;
}

void WriteCatalogue(const std::string& text) {
    HANDLE file = CreateFileA(CataloguePath().c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    CloseHandle(file);
}

std::string Lookup(const char* key, const char* insert = nullptr) {
    char out[200];
    GetCatalogMessage(out, sizeof out, "RUNINFO", key, insert, nullptr, nullptr, nullptr);
    return out;
}

}  // namespace

// Lookups are served from what an earlier one read, so a rewritten,
// removed or newly made file must still show at the very next lookup,
// also when the new text has the old one's length.
TEST(GetCatalogMessage, AChangedFileTakesEffectWithTheNextLookup) {
    const int32_t language = GetCatalogLanguage();
    SetCatalogLanguage(kLanguage);
    DeleteFileA(CataloguePath().c_str());
    EXPECT_EQ(Lookup("Greet", "x"), "Greet");
    struct Step {
        const char* file;  // null: removed
        const char* greet;
    };
    const Step steps[] = {
        {"[RUNINFO]\r\nGreet=Hello %1\r\n", "Hello x"},
        {"[RUNINFO]\r\nGreet=Howdy %1\r\n", "Howdy x"},
        {"[RUNINFO]\r\nGreet=Good day, %1\\x21\r\n", "Good day, x!"},
        {nullptr, "Greet"},
        {"[runinfo]\r\ngreet=Hi %1\r\n", "Hi x"},
    };
    for (const Step& step : steps) {
        if (step.file != nullptr) {
            WriteCatalogue(step.file);
        } else {
            DeleteFileA(CataloguePath().c_str());
        }
        EXPECT_EQ(Lookup("Greet", "x"), step.greet) << (step.file ? step.file : "(removed)");
        EXPECT_EQ(Lookup("Missing"), "Missing");
    }
    DeleteFileA(CataloguePath().c_str());
    SetCatalogLanguage(language);
}

/*
 * Runs FinishCatalogText on raw catalogue values held in a local buffer and checks the order of
 * its steps: escapes are decoded first, then "%1" to "%4" are filled one after another within the
 * capacity. A last test checks the file name built from a language number.
 */
#include "foundation/catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Finished(const std::string& value, const char* i1, const char* i2 = nullptr,
                     const char* i3 = nullptr, const char* i4 = nullptr, int capacity = 200) {
    char out[200];
    // string::copy adds no terminator, so it is set by hand. The value must be shorter than the
    // 200 bytes, whatever capacity is passed on.
    value.copy(out, value.size());
    out[value.size()] = '\0';
    FinishCatalogText(out, capacity, i1, i2, i3, i4);
    return out;
}

TEST(FinishCatalogText, FillsPlaceholdersInOrder) {
    // A placeholder is matched by its two characters alone, so "%10" becomes "a0", while "%5" is
    // left as it stands.
    struct Case {
        const char* value;
        const char* i1;
        const char* i2;
        const char* out;
    } cases[] = {
        {"Copy %1 to %2 (%1)", "a", "b", "Copy a to b (a)"},
        {"Copy %1 to %2 (%1)", "a", nullptr, "Copy a to  (a)"},
        {"%1", "%2", "x", "x"},            // a later placeholder carried in is filled
        {"%10 %5 100%", "a", nullptr, "a0 %5 100%"},
        {"\\x41%1", "\\n", nullptr, "A\\n"},  // inserts never receive escapes
        {"%3%4", nullptr, nullptr, ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Finished(c.value, c.i1, c.i2), c.out) << c.value;
}

TEST(FinishCatalogText, PlaceholderThatDoesNotFitStaysWritten) {
    // Capacity 13: the first "%1" makes 11 characters, the second would reach
    // 12 = capacity - 1 and stays as written; "%2" still gets its pass.
    EXPECT_EQ(Finished("xx%1yy%1%2", "abc", "", nullptr, nullptr, 13), "xxabcyy%1");
    // Filling "%1" would make 4 - 2 + 10 = 12 characters, too many for capacity 12 with its
    // terminator. "%2" then shrinks the text to "%1Z".
    EXPECT_EQ(Finished("%1%2", "abcdefghij", "Z", nullptr, nullptr, 12), "%1Z");
}

TEST(CatalogFileName, ThreeDigitsZeroFilled) {
    char name[32];
    CatalogFileName(7, name, sizeof name);
    EXPECT_STREQ(name, "messages-007.txt");
    CatalogFileName(40, name, sizeof name);
    EXPECT_STREQ(name, "messages-040.txt");
}

}  // namespace

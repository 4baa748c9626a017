/*
 * Guards the keyword tables and the functions that read them. The first test walks every listed
 * table and proves its sort order, on which the bisecting lookups depend; the others pin down
 * misses, flag sets, defaults and error keys with fixed examples. The expected numbers are written
 * out as literals, so changing an enum value shows up here.
 */
#include "engine/keywords.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/object.h"
#include "engine/plug.h"

namespace {

// A table with its row count and a title that names it in a failure message.
struct NAME_TABLE {
    const char* title;
    const NAME_VALUE* rows;
    int count;
};

struct ATTRIBUTE_TABLE {
    const char* title;
    const ATTRIBUTE_ENTRY* rows;
    int count;
};

// Tables are checked only if they are listed here, so a new sorted table needs a row of its own.
const NAME_TABLE kNameTables[] = {
    {"weekday flags", WeekdayFlagTable, WeekdayFlagTableCount},
    {"button flags", ButtonFlagTable, ButtonFlagTableCount},
    {"time units", TimeUnitTable, TimeUnitTableCount},
    {"variable types", VariableTypeTable, VariableTypeTableCount},
    {"plug types", PlugTypeTable, PlugTypeTableCount},
    {"plug directions", PlugDirTable, PlugDirTableCount},
};

const ATTRIBUTE_TABLE kAttributeTables[] = {
    {"object attributes", ObjectAttributeTable, ObjectAttributeTableCount},
    {"plug attributes", PlugAttributeTable, PlugAttributeTableCount},
};

}  // namespace

// A row out of order is found by a linear scan but missed by the bisecting
// lookups, so every row is checked both for order and through its lookup.
TEST(KeywordTables, EverySortedTableIsInTheOrderItsLookupCompares) {
    for (const NAME_TABLE& table : kNameTables) {
        SCOPED_TRACE(table.title);
        for (int i = 1; i < table.count; ++i) {
            // Strictly less, so two rows of the same name fail as well. Both comparisons are
            // needed because the same table is searched once exactly and once ignoring case.
            EXPECT_LT(CompareExact(table.rows[i - 1].name, table.rows[i].name), 0) << table.rows[i].name;
            EXPECT_LT(CompareNoCase(table.rows[i - 1].name, table.rows[i].name), 0) << table.rows[i].name;
        }
        for (int i = 0; i < table.count; ++i) {
            // Compares addresses, so the lookup must return this very row and not just an equal
            // name.
            EXPECT_EQ(FindNameEntry(table.rows, table.count, table.rows[i].name), &table.rows[i]);
            std::string upper = table.rows[i].name;
            // The cast to unsigned char is needed because toupper is undefined for negative char
            // values.
            for (char& c : upper) c = static_cast<char>(toupper(static_cast<unsigned char>(c)));
            // Upper case differs from the spelling in the table, so this passes only if the lookup
            // ignores case.
            EXPECT_EQ(EnumValueByName(table.rows, table.count, upper.c_str()), table.rows[i].value);
        }
    }
    for (const ATTRIBUTE_TABLE& table : kAttributeTables) {
        SCOPED_TRACE(table.title);
        for (int i = 1; i < table.count; ++i)
            EXPECT_LT(CompareExact(table.rows[i - 1].name, table.rows[i].name), 0) << table.rows[i].name;
        for (int i = 0; i < table.count; ++i)
            EXPECT_EQ(FindAttributeEntry(table.rows, table.count, table.rows[i].name), &table.rows[i]);
    }
}

TEST(KeywordTables, LookupsMissCaseBlanksAndEmptyTables) {
    EXPECT_EQ(EnumValueByName(WeekdayFlagTable, WeekdayFlagTableCount, "monday"), 1);
    EXPECT_EQ(EnumValueByName(WeekdayFlagTable, WeekdayFlagTableCount, " Monday"), 0);
    EXPECT_EQ(EnumValueByName(WeekdayFlagTable, WeekdayFlagTableCount, nullptr), 0);
    // Attribute names are matched exactly, so "name" does not find "Name", while "monday" above
    // does find Monday.
    EXPECT_EQ(FindAttributeEntry(ObjectAttributeTable, ObjectAttributeTableCount, "name"), nullptr);
    EXPECT_EQ(FindAttributeEntry(ObjectAttributeTable, 0, "Name"), nullptr);
    EXPECT_EQ(FindAttributeEntry(nullptr, 9, "Name"), nullptr);
    EXPECT_EQ(FindNameEntry(TimeUnitTable, TimeUnitTableCount, "days"), nullptr);
    EXPECT_EQ(FindNameValue(TimeUnitTable, TimeUnitTableCount, "Days"), 4);
    // A negative count behaves like an empty table.
    EXPECT_EQ(FindNameValue(TimeUnitTable, -1, "Days"), 0);
}

TEST(KeywordTables, FlagSetsFormatInTableOrderAndParseUntrimmedPieces) {
    char text[100];
    FormatWeekdayFlags(FlagMonday | FlagTuesday, text, sizeof text);
    EXPECT_STREQ(text, "Monday,Tuesday");
    FormatWeekdayFlags(127, text, sizeof text);
    // All seven bits are set in 127. The names come in table order, which is alphabetical, not in
    // the order of the week.
    EXPECT_STREQ(text, "Friday,Monday,Saturday,Sunday,Thursday,Tuesday,Wednesday");
    FormatButtonFlags(3, text, sizeof text);
    EXPECT_STREQ(text, "cancel,ok");
    FormatButtonFlags(0, text, sizeof text);
    EXPECT_STREQ(text, "");
    // Ten bytes hold nine characters and the terminator, so the text is cut in the middle of
    // Monday.
    FormatWeekdayFlags(127, text, 10);
    EXPECT_STREQ(text, "Friday,Mo");

    EXPECT_EQ(ParseWeekdayFlags("Monday,Friday"), 17);
    // The second piece is " Friday" with its blank, which matches no row, so only Monday's 1
    // remains.
    EXPECT_EQ(ParseWeekdayFlags("Monday, Friday"), 1);
    // Monday is 1 and Sunday 64; the empty piece and the unknown name add nothing.
    EXPECT_EQ(ParseWeekdayFlags("monday,,Noday,SUNDAY"), 65);
    EXPECT_EQ(ParseWeekdayFlags(nullptr), 0);
    // The bits are 4 for yes, 8 for no and 32 for retry.
    EXPECT_EQ(ParseButtonFlags("yes,no,retry"), 44);
}

TEST(KeywordTables, UnitAndTypeNamesAndTheirDefaults) {
    char text[20];
    TimeUnitName(UnitQuarters, text, sizeof text);
    EXPECT_STREQ(text, "Quarters");
    // One above UnitYears, the highest unit, so no row has it and the earlier text is replaced by
    // an empty one.
    TimeUnitName(9, text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(TimeUnitValue("weeks"), 5);
    EXPECT_EQ(TimeUnitValue("Fortnights"), 0);
    VariableTypeName(VarDouble, text, sizeof text);
    EXPECT_STREQ(text, "double");
    VariableTypeName(0, text, sizeof text);
    EXPECT_STREQ(text, "");
    EXPECT_EQ(VariableTypeValue("LONG"), 2);
    // An unknown type name falls back to string, which is 1, unlike an unknown unit, which gives
    // 0.
    EXPECT_EQ(VariableTypeValue("int"), 1);
}

// Takes both ends of each range and the codes just outside them: -16 is the last file key and -17
// already general, and -29 and -30 do the same for the syntax keys.
TEST(KeywordTables, ErrorCodeKeys) {
    const struct {
        int32_t code;
        const char* key;
    } cases[] = {
        {-2, "AllocMemory"},          {-10, "FileAuxError"},
        {-12, "FileExistsNot"},       {-16, "FileWrite"},
        {-20, "XmlCtlBadHeader"},     {-25, "XmlCtlUnmatchingAntitag"},
        {-29, "XmlCtlQuoteExpected"}, {-3, "XmlCtlError"},
        {-17, "XmlCtlError"},         {-30, "XmlCtlError"},
        {0, "XmlCtlError"},           {5, "XmlCtlError"},
    };
    for (const auto& c : cases) EXPECT_STREQ(ErrorCodeKey(c.code), c.key) << c.code;
}

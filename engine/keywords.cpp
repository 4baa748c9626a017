/*
 * Turns keywords into numbers and back by way of constant tables sorted by name. Lookups by name
 * bisect a table, while flag sets are formatted by walking it from the top, so row order decides
 * both whether a name is found and how a set is written. The generic functions take any table with
 * its count; the weekday, button, time unit and variable type functions bind them to the tables
 * defined here. A name that is not found gives 0, which adds nothing to a flag set.
 */
#include "engine/keywords.h"

#include "foundation/strings.h"

namespace {

enum { CompareExactly = 0, CompareIgnoringCase = 1 };

}  // namespace

const ATTRIBUTE_ENTRY* FindAttributeEntry(const ATTRIBUTE_ENTRY* table, int count,
                                          const char* name) {
    if (table == nullptr || name == nullptr) return nullptr;
    // The rows still in question are the count rows from table on. A count of zero or less ends
    // the search with null.
    while (count > 0) {
        const ATTRIBUTE_ENTRY* middle = table + count / 2;
        int order = CompareExact(name, middle->name);
        if (order == 0) return middle;
        if (order > 0) {
            table = middle + 1;
            // The rows after the middle one number count - 1 - count / 2, which equals (count - 1)
            // / 2. With 6 rows the middle is row 3, and rows 4 and 5 remain: 5 / 2 = 2.
            count = (count - 1) / 2;
        } else {
            count = count / 2;
        }
    }
    return nullptr;
}

const NAME_VALUE* FindNameEntry(const NAME_VALUE* table, int count, const char* name) {
    return FindRowByName(table, count, name, CompareExactly);
}

// A result of 0 can mean a missing name or a row whose value is 0; use FindNameEntry where that
// matters.
int32_t FindNameValue(const NAME_VALUE* table, int count, const char* name) {
    const NAME_VALUE* row = FindNameEntry(table, count, name);
    return row != nullptr ? row->value : 0;
}

int32_t EnumValueByName(const NAME_VALUE* table, int count, const char* name) {
    const NAME_VALUE* row = FindRowByName(table, count, name, CompareIgnoringCase);
    return row != nullptr ? row->value : 0;
}

void EnumNameByValue(int32_t value, const NAME_VALUE* table, int count, char* buffer,
                     int capacity) {
    if (buffer == nullptr || capacity < 1) return;
    // Emptied before the table is checked, so a missing or empty table still leaves a valid text.
    buffer[0] = '\0';
    if (table == nullptr || count < 1) return;
    LookupNameByValue(table, count, value, buffer, capacity);
}

void FormatFlagSet(int32_t flags, char* buffer, int capacity, const NAME_VALUE* table, int count) {
    if (buffer == nullptr || capacity < 1) return;
    buffer[0] = '\0';
    if (table == nullptr) return;
    for (int i = 0; i < count; ++i) {
        // One shared bit is enough, so a row whose value combines several bits would be listed
        // even if just one of them is set.
        if ((table[i].value & flags) == 0) continue;
        // The comma depends on text already written, not on the row index, so skipped rows leave
        // no stray commas.
        if (buffer[0] != '\0') AppendBounded(buffer, ",", capacity);
        AppendBounded(buffer, table[i].name, capacity);
    }
}

// Empty and unknown pieces count as 0: "monday,,Noday,SUNDAY" gives 1 | 0 | 0 | 64 = 65. Case is
// ignored, but a blank after a comma becomes part of the name and makes it unknown.
int32_t ParseFlagSet(const char* text, const NAME_VALUE* table, int count) {
    int32_t flags = 0;
    char piece[100];
    const char* cursor = text;
    while (NextToken(&cursor, ',', piece, sizeof piece)) flags |= EnumValueByName(table, count, piece);
    return flags;
}

// Sorted by name, not by day, as the bisecting lookups need. A new row must go in its alphabetical
// place.
const NAME_VALUE WeekdayFlagTable[] = {
    {"Friday", FlagFriday},     {"Monday", FlagMonday},   {"Saturday", FlagSaturday},
    {"Sunday", FlagSunday},     {"Thursday", FlagThursday}, {"Tuesday", FlagTuesday},
    {"Wednesday", FlagWednesday},
};
// Counted here because the header declares the array without a size, so other files cannot apply
// sizeof to it.
const int WeekdayFlagTableCount = sizeof WeekdayFlagTable / sizeof WeekdayFlagTable[0];

const NAME_VALUE ButtonFlagTable[] = {
    {"cancel", ButtonCancel}, {"ignore", ButtonIgnore}, {"no", ButtonNo},
    {"ok", ButtonOk},         {"retry", ButtonRetry},   {"yes", ButtonYes},
};
const int ButtonFlagTableCount = sizeof ButtonFlagTable / sizeof ButtonFlagTable[0];

const NAME_VALUE TimeUnitTable[] = {
    {"Days", UnitDays},         {"Hours", UnitHours},     {"Minutes", UnitMinutes},
    {"Months", UnitMonths},     {"Quarters", UnitQuarters}, {"Seconds", UnitSeconds},
    {"Weeks", UnitWeeks},       {"Years", UnitYears},
};
const int TimeUnitTableCount = sizeof TimeUnitTable / sizeof TimeUnitTable[0];

const NAME_VALUE VariableTypeTable[] = {
    {"blob", VarBlob},
    {"double", VarDouble},
    {"long", VarLong},
    {"string", VarString},
};
const int VariableTypeTableCount = sizeof VariableTypeTable / sizeof VariableTypeTable[0];

void FormatWeekdayFlags(int32_t flags, char* buffer, int capacity) {
    FormatFlagSet(flags, buffer, capacity, WeekdayFlagTable, WeekdayFlagTableCount);
}

int32_t ParseWeekdayFlags(const char* text) {
    return ParseFlagSet(text, WeekdayFlagTable, WeekdayFlagTableCount);
}

void FormatButtonFlags(int32_t flags, char* buffer, int capacity) {
    FormatFlagSet(flags, buffer, capacity, ButtonFlagTable, ButtonFlagTableCount);
}

int32_t ParseButtonFlags(const char* text) {
    return ParseFlagSet(text, ButtonFlagTable, ButtonFlagTableCount);
}

void TimeUnitName(int32_t value, char* buffer, int capacity) {
    EnumNameByValue(value, TimeUnitTable, TimeUnitTableCount, buffer, capacity);
}

int32_t TimeUnitValue(const char* name) {
    return EnumValueByName(TimeUnitTable, TimeUnitTableCount, name);
}

void VariableTypeName(int32_t value, char* buffer, int capacity) {
    EnumNameByValue(value, VariableTypeTable, VariableTypeTableCount, buffer, capacity);
}

int32_t VariableTypeValue(const char* name) {
    int32_t type = EnumValueByName(VariableTypeTable, VariableTypeTableCount, name);
    // No type has the value 0, so 0 means that no row matched; "int" ends up as VarString.
    return type != 0 ? type : VarString;
}

// Each range of codes counts down from its first key: -12 gives index -10 + 12 = 2, FileExistsNot,
// and -25 gives index 5, XmlCtlUnmatchingAntitag. The bounds must match the array lengths, seven
// and ten, so a new key needs its range widened too. Codes outside both ranges, 0 included, get
// the general key, apart from -2.
const char* ErrorCodeKey(int32_t code) {
    static const char* const fileKeys[] = {
        "FileAuxError", "FileExists", "FileExistsNot", "FileShare",
        "FileHandleOvl", "FileRead", "FileWrite",
    };
    static const char* const syntaxKeys[] = {
        "XmlCtlBadHeader",          "XmlCtlUnexpectedChar",      "XmlCtlOpenBracketExpected",
        "XmlCtlCloseBracketExpected", "XmlCtlAntiTagExpected",   "XmlCtlUnmatchingAntitag",
        "XmlCtlBadTagName",         "XmlCtlBadAttrName",         "XmlCtlEqualExpected",
        "XmlCtlQuoteExpected",
    };
    if (code == -2) return "AllocMemory";
    if (code <= -10 && code >= -16) return fileKeys[-10 - code];
    if (code <= -20 && code >= -29) return syntaxKeys[-20 - code];
    return "XmlCtlError";
}

// The engine's keyword and attribute tables and their lookups. Every table
// is a constant array with its row count beside it; the name-keyed forms are
// sorted so that the lookups can bisect them.
#pragma once

#include <cstdint>

#include "engine/variable.h"      // VARIABLE_TYPE
#include "foundation/strings.h"  // NAME_VALUE

// One row of a class's attribute table: how a task pool file names the
// attribute, the class's own id for it and how it is written.
struct ATTRIBUTE_ENTRY {
    const char* name;
    int32_t id;
    int32_t kind;  // ATTRIBUTE_KIND bits
};

enum ATTRIBUTE_KIND {
    AttributeAsChild = 1,         // a child element whose text is the value
    AttributeAsXmlAttribute = 2,  // an XML attribute of the object's element
};

// Unsorted keyword rows, ended by a row whose value is 0.
struct VALUE_NAME {
    int32_t value;
    const char* name;
};

// Sorted by name in byte order (CompareExact).
const ATTRIBUTE_ENTRY* FindAttributeEntry(const ATTRIBUTE_ENTRY* table, int count,
                                          const char* name);

// NAME_VALUE tables sort alike in byte order and without regard to case.
const NAME_VALUE* FindNameEntry(const NAME_VALUE* table, int count, const char* name);
int32_t FindNameValue(const NAME_VALUE* table, int count, const char* name);
// Case-insensitive: the keyword values of enumerated attributes.
int32_t EnumValueByName(const NAME_VALUE* table, int count, const char* name);
// The first row with the value, in table order; "" when none has it.
void EnumNameByValue(int32_t value, const NAME_VALUE* table, int count, char* buffer,
                     int capacity);

// Names of the rows sharing a bit with flags, in table order, joined by commas.
void FormatFlagSet(int32_t flags, char* buffer, int capacity, const NAME_VALUE* table, int count);
// Or of the values of the comma-separated names; pieces are not trimmed.
int32_t ParseFlagSet(const char* text, const NAME_VALUE* table, int count);

enum WEEKDAY_FLAG {
    FlagMonday = 1,
    FlagTuesday = 2,
    FlagWednesday = 4,
    FlagThursday = 8,
    FlagFriday = 16,
    FlagSaturday = 32,
    FlagSunday = 64,
};

enum BUTTON_FLAG {
    ButtonOk = 1,
    ButtonCancel = 2,
    ButtonYes = 4,
    ButtonNo = 8,
    ButtonIgnore = 16,
    ButtonRetry = 32,
};

enum TIME_UNIT {
    UnitSeconds = 1,
    UnitMinutes = 2,
    UnitHours = 3,
    UnitDays = 4,
    UnitWeeks = 5,
    UnitMonths = 6,
    UnitQuarters = 7,
    UnitYears = 8,
};

extern const NAME_VALUE WeekdayFlagTable[];
extern const int WeekdayFlagTableCount;
extern const NAME_VALUE ButtonFlagTable[];
extern const int ButtonFlagTableCount;
extern const NAME_VALUE TimeUnitTable[];
extern const int TimeUnitTableCount;
extern const NAME_VALUE VariableTypeTable[];
extern const int VariableTypeTableCount;

void FormatWeekdayFlags(int32_t flags, char* buffer, int capacity);
int32_t ParseWeekdayFlags(const char* text);
void FormatButtonFlags(int32_t flags, char* buffer, int capacity);
int32_t ParseButtonFlags(const char* text);
void TimeUnitName(int32_t value, char* buffer, int capacity);
int32_t TimeUnitValue(const char* name);
void VariableTypeName(int32_t value, char* buffer, int capacity);
// A name that is no type reads as string.
int32_t VariableTypeValue(const char* name);

// The message key under which an XML_RESULT code is reported.
const char* ErrorCodeKey(int32_t code);

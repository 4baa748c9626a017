// The shown names of time units come from the catalogue, which only the
// Windows tree reads.
#include "engine/keywords.h"
#include "engine/time_units.h"
#include "foundation/catalogue.h"
#include "foundation/strings.h"

void TimeUnitText(int32_t unit, char* buffer, int capacity) {
    static const char* const keys[] = {
        nullptr, "TuSeconds", "TuMinutes", "TuHours", "TuDays",
        "TuWeeks", "TuMonths", nullptr, "TuYears",
    };
    if (buffer == nullptr || capacity < 1) return;
    buffer[0] = '\0';
    if (unit < 1 || unit > UnitYears || keys[unit] == nullptr) return;
    GetCatalogMessage(buffer, capacity, "INFO", keys[unit], nullptr, nullptr, nullptr, nullptr);
}


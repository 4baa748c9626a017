#include <gtest/gtest.h>

#include "engine/keywords.h"
#include "engine/time_units.h"

// Quarters have no text of their own; the others come from the catalogue,
// which gives the key itself when it has no text for it.
TEST(TimeUnitText, QuartersAndUnknownUnitsAreEmpty) {
    char text[50] = "x";
    TimeUnitText(UnitQuarters, text, sizeof text);
    EXPECT_STREQ(text, "");
    TimeUnitText(0, text, sizeof text);
    EXPECT_STREQ(text, "");
    TimeUnitText(9, text, sizeof text);
    EXPECT_STREQ(text, "");
    TimeUnitText(UnitYears, text, sizeof text);
    EXPECT_STRNE(text, "");
}

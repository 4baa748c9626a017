/*
 * Runs one table of texts through the parser and compares the resulting bits.
 */
#include "engine/message_flags.h"

#include <gtest/gtest.h>

TEST(ParseMessageFlagWords, WordsJoinedByPlusInAnyCase) {
    struct Case {
        const char* text;
        int bits;
    };
    // The empty word in "LOGFILE++BOX" does not end the scan, so 8 + 1 = 9 results. "LOG FILE" is
    // a single unknown word, because a blank does not separate.
    const Case cases[] = {
        {nullptr, 0},
        {"", 0},
        {"BOX", 1},
        {"console", 2},
        {"AppLog", 4},
        {"LOGFILE", 8},
        {"BOX+CONSOLE+APPLOG+LOGFILE", 15},
        {"logfile+box", 9},
        {"LOGFILE+NOISE", 8},
        {"LOGFILE++BOX", 9},
        {"LOG FILE", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ParseMessageFlagWords(c.text), c.bits) << (c.text ? c.text : "(null)");
    }
}

/*
 * Turns a list of words joined by plus signs into one set of bits by looking up each word and
 * combining the values.
 */
#include "engine/message_flags.h"

#include "foundation/strings.h"

namespace {

const NAME_VALUE kMediaWords[] = {
    {"APPLOG", MediaEventLog},
    {"BOX", MediaMessageBox},
    {"CONSOLE", MediaConsole},
    {"LOGFILE", MediaLogFile},
};

}  // namespace

int ParseMessageFlagWords(const char* text) {
    int bits = 0;
    const char* cursor = text;
    char word[32];
    while (NextToken(&cursor, '+', word, sizeof word)) {
        // Combining with OR makes order and repeats irrelevant: "logfile+box" gives 8 | 1 = 9.
        bits |= LookupValueByName(kMediaWords, sizeof kMediaWords / sizeof kMediaWords[0], word, 1);
    }
    return bits;
}

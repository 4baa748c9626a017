/*
 * Runs the two text helpers of table messages over rows of input and expected output: the
 * splitting of the leading mark from the body, then the filling of "%s" from an insert array. A
 * last test looks at how filled text is cut to a small buffer.
 */
#include "korvel32/message_text.h"

#include <gtest/gtest.h>

#include <string>

TEST(MessageText, MarkChoosesTheBoxAndIsCut) {
    struct CASE {
        const char* text;
        MESSAGE_KIND kind;
        const char* body;
    };
    const CASE cases[] = {
        {"s Speichermangel", MessageError, "Speichermangel"},
        {"?YN Wirklich?", MessageQuestion, "Wirklich?"},
        {"i Erledigt", MessageInfo, "Erledigt"},
        {"! Achtung", MessageWarning, "Achtung"},
        {"Server-Konfiguration", MessagePlain, "Server-Konfiguration"},
        {"sagen", MessagePlain, "sagen"},  // a mark needs its blank
        {"?Y frage", MessagePlain, "?Y frage"},
        {"", MessagePlain, ""},
    };
    for (const CASE& c : cases) {
        const char* body = nullptr;
        EXPECT_EQ(c.kind, SplitMessageMark(c.text, &body)) << c.text;
        EXPECT_STREQ(c.body, body) << c.text;
    }
}

TEST(MessageText, InsertsFillInOrderAndAreNotPatterns) {
    // The first insert contains "%s" itself, so reading filled text as a pattern again would
    // change the result; the null one has to leave nothing between the bars.
    const char* inserts[] = {"C:\\%s\\a.log", nullptr, "drei"};
    struct CASE {
        const char* pattern;
        const char* expected;
    };
    const CASE cases[] = {
        {"Die Logdatei  %s  wurde gelöscht.", "Die Logdatei  C:\\%s\\a.log  wurde gelöscht."},
        {"%s|%s|%s|%s", "C:\\%s\\a.log||drei|"},  // a missing insert counts as ""
        {"100%% %d", "100% %d"},
        {"Ende %", "Ende %"},
    };
    for (const CASE& c : cases) {
        char out[200];
        FillStringInserts(c.pattern, inserts, 3, out, sizeof out);
        EXPECT_STREQ(c.expected, out) << c.pattern;
    }
}

TEST(MessageText, CutToCapacity) {
    const char* inserts[] = {"abcdefghij"};
    char out[8];
    // Eight bytes leave room for seven characters and the NUL: "xy" and five letters of the
    // insert, so the "z" is lost.
    FillStringInserts("xy%sz", inserts, 1, out, sizeof out);
    EXPECT_STREQ("xyabcde", out);
    FillStringInserts("0123456789", inserts, 1, out, sizeof out);
    EXPECT_STREQ("0123456", out);
}

/*
 * Tests the pattern cut and the name building, together through one helper that cuts both patterns
 * before it builds the name, and then the cut alone and the refusal of a name that is too long for
 * its buffer.
 */
#include "actions/rename_pattern.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/strings.h"

namespace {

std::string Renamed(const char* name, const char* oldPattern, const char* newPattern, int capacity = 512) {
    char o[512], n[512], out[512];
    CopyBounded(o, oldPattern, sizeof o);
    CopyBounded(n, newPattern, sizeof n);
    CutRenamePattern(o);
    CutRenamePattern(n);
    // The refused text includes out, so a test that expects "(too long:)" also checks that out was
    // emptied.
    if (!BuildRenamedName(name, o, n, out, capacity)) return "(too long:" + std::string(out) + ")";
    return out;
}

}  // namespace

TEST(RenamePattern, TheStarSpanOfTheOldPatternFillsEveryStarOfTheNew) {
    struct Case {
        const char* name;
        const char* oldPattern;
        const char* newPattern;
        const char* expected;
    } cases[] = {
        {"report.txt", "*.txt", "*.bak", "report.bak"},
        {"x1.doc", "x*.*", "y*.*", "y1.doc"},           // both cut to x* and y*
        {"X1.DOC", "x*.*", "y*.*", "y1.DOC"},           // the captured text keeps its case
        {"a.b", "*.*", "*.old", "a.b.old"},             // the bare *.* is not cut
        {"axxbyyc", "a*b*c", "*-*", "xxbyy-xxbyy"},     // first to last star
        {"abc", "a?c", "old-*", "old-"},                // no star: nothing captured
        {"ab", "a*b", "<*>", "<>"},                     // an empty span
        {"data.csv", "*.csv", "archive\\*.csv", "archive\\data.csv"},
        {"q.txt", "*.txt", "*?.txt", "q?.txt"},         // "?" is copied as it stands
    };
    for (const Case& c : cases) EXPECT_EQ(Renamed(c.name, c.oldPattern, c.newPattern), c.expected) << c.name;
}

TEST(RenamePattern, CutOnlyPatternsOfFourOrMoreEndingInStarDotStar) {
    // "a.*" has the wrong end and "*.*" only three characters, so both stay; "**.*" has exactly
    // four and loses its last two.
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {{"x*.*", "x*"}, {"*.*", "*.*"}, {"abc*.*", "abc*"}, {"a.*", "a.*"}, {"**.*", "**"}, {"", ""}};
    for (const Case& c : cases) {
        char p[16];
        CopyBounded(p, c.pattern, sizeof p);
        CutRenamePattern(p);
        EXPECT_STREQ(p, c.expected) << c.pattern;
    }
}

TEST(RenamePattern, ANameThatDoesNotFitIsRefusedNotCut) {
    // Twice six characters and the terminator need 13 bytes, so 13 is the smallest capacity that
    // works and 12 is one short.
    EXPECT_EQ(Renamed("abcdef", "*", "**", 13), "abcdefabcdef");
    EXPECT_EQ(Renamed("abcdef", "*", "**", 12), "(too long:)");
}

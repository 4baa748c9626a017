// The case-insensitive wildcard match of the file actions and its lists.
#include <gtest/gtest.h>

#include <string>

#include "foundation/paths.h"

namespace {

struct Case {
    const char* name;
    const char* pattern;
    int lenient;  // strict 0
    int strict;   // strict 1
};

void ExpectMatches(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name ? c.name : "(null)") + " ~ " +
                     (c.pattern ? c.pattern : "(null)"));
        EXPECT_EQ(MatchWildcard(c.name, c.pattern, 0), c.lenient);
        EXPECT_EQ(MatchWildcard(c.name, c.pattern, 1), c.strict);
    }
}

TEST(MatchWildcard, LiteralsQuestionMarksAndCase) {
    ExpectMatches({
        {"A.TXT", "*.txt", 1, 1},
        {"ac", "a?c", 0, 0},
        {"abc", "a?c", 1, 1},
        {"abc", "abc", 1, 1},
        {"abcd", "abc", 0, 0},
        {"ab", "abc", 0, 0},
        {"Report.Doc", "REPORT.DOC", 1, 1},
        {"\xC9T\xC9.txt", "\xE9t\xE9.txt", 0, 0},  // only A to Z fold
        {"\xE9t\xE9.txt", "\xE9T\xE9.TXT", 1, 1},
        {nullptr, "*.txt", 1, 1},
        {"a.txt", nullptr, 1, 1},
    });
}

// The lenient mode lets a pattern that still holds exactly "*" or ".*" when
// the name runs out accept the name; the strict mode does not.
TEST(MatchWildcard, EndRules) {
    ExpectMatches({
        {"abc", "a*", 1, 1},
        {"abc", "abc*", 1, 0},
        {"abc", "abc.*", 1, 0},
        {"readme", "*.*", 1, 0},
        {"read.me", "*.*", 1, 1},
        {"readme.", "*.*", 1, 0},
        {"abc", "abc**", 0, 0},
        {"abc", "abc.*x", 0, 0},
        {"abc", "abc?", 0, 0},
        {"", "", 1, 1},
        {"", "*", 1, 0},
        {"a", "", 0, 0},
    });
}

// Names that these patterns describe; a matcher that tries only one place
// for each '*' refuses them.
TEST(MatchWildcard, BacktracksToTheLatestStar) {
    ExpectMatches({
        {"backup.tar.gz", "*.tar.*", 1, 1},
        {"a.tar.b.tar.gz", "*.tar.*", 1, 1},
        {"db_backup_2024_01.txt", "*_backup_*.txt", 1, 1},
        {"x_backup_y.txt.txt", "*_backup_*.txt", 1, 1},
        {"a", "*?", 1, 1},
        {"", "*?", 0, 0},
        {"abxa", "*ab*", 1, 1},
        {"aaab", "*aab", 1, 1},
        {"mississippi", "m*iss*ppi", 1, 1},
        {"mississippi", "m*iss*ppx", 0, 0},
        {"a.b.txt", "*.txt", 1, 1},
        {"a.txt.bak", "*.txt", 0, 0},
        {"abcabd", "*abd", 1, 1},
        {"log_2024_01_05.txt", "log_????_??_??.*", 1, 1},
    });
}

// The same walk, trying every length for every '*': the definition the
// matcher must agree with on every short name and pattern.
int Reference(const char* name, const char* pattern, int strict) {
    if (*name == '\0') {
        std::string rest = pattern;
        return rest.empty() || (!strict && (rest == "*" || rest == ".*"));
    }
    if (*pattern == '\0') return 0;
    if (*pattern == '*') {
        for (const char* n = name;; ++n) {
            if (Reference(n, pattern + 1, strict)) return 1;
            if (*n == '\0') return 0;
        }
    }
    auto fold = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (*pattern != '?' && fold(*pattern) != fold(*name)) return 0;
    return Reference(name + 1, pattern + 1, strict);
}

std::string Word(unsigned code, int length, const char* alphabet, unsigned base) {
    std::string word;
    for (int i = 0; i < length; ++i, code /= base) word += alphabet[code % base];
    return word;
}

TEST(MatchWildcard, AgreesWithTryingEveryStarLength) {
    const char* patternChars = "*?.aB";
    const char* nameChars = ".Ab";
    for (int patternLength = 0; patternLength <= 5; ++patternLength) {
        unsigned patterns = 1;
        for (int i = 0; i < patternLength; ++i) patterns *= 5;
        for (unsigned p = 0; p < patterns; ++p) {
            std::string pattern = Word(p, patternLength, patternChars, 5);
            for (int nameLength = 0; nameLength <= 5; ++nameLength) {
                unsigned names = 1;
                for (int i = 0; i < nameLength; ++i) names *= 3;
                for (unsigned n = 0; n < names; ++n) {
                    std::string name = Word(n, nameLength, nameChars, 3);
                    for (int strict = 0; strict <= 1; ++strict) {
                        ASSERT_EQ(MatchWildcard(name.c_str(), pattern.c_str(), strict),
                                  Reference(name.c_str(), pattern.c_str(), strict))
                            << "'" << name << "' ~ '" << pattern << "' strict " << strict;
                    }
                }
            }
        }
    }
}

TEST(MatchWildcardList, FirstAcceptingPatternWins) {
    struct ListCase {
        const char* name;
        const char* list;
        int strict;
        char separator;
        int result;
    } cases[] = {
        {"x.log", "*.txt\n*.log", 0, '\n', 1},
        {"x.log", "*.txt\n*.doc", 0, '\n', 0},
        {"readme", "*.txt\n*.*", 0, '\n', 1},
        {"readme", "*.txt\n*.*", 1, '\n', 0},
        {"x.log", "", 0, '\n', 0},
        {"x.log", nullptr, 0, '\n', 0},
        {"x.log", "*.txt;*.log", 0, ';', 1},
        {"x.log", "*.txt;*.log", 0, '\n', 0},  // one pattern with a ';' in it
        {"", "\n*", 0, '\n', 1},               // the empty first pattern takes the empty name
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " ~ " + (c.list ? c.list : "(null)"));
        EXPECT_EQ(MatchWildcardList(c.name, c.list, c.strict, c.separator), c.result);
    }
}

TEST(MatchWildcardList, LongPatternsAreMatchedWhole) {
    std::string stem(150, 'k');
    std::string list = "*.txt\n" + stem + "*.dat";
    EXPECT_EQ(MatchWildcardList((stem + "1.dat").c_str(), list.c_str(), 1, '\n'), 1);
    // Cut to 99 characters the pattern would be "kkk...k" and take this name.
    EXPECT_EQ(MatchWildcardList(stem.substr(0, 99).c_str(), list.c_str(), 1, '\n'), 0);
    EXPECT_EQ(MatchWildcardList((stem + "1.txt2").c_str(), list.c_str(), 1, '\n'), 0);
}

}  // namespace

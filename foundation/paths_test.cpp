// Path texts: parents, names, extensions, classification and joining.
#include "foundation/paths.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/strings.h"

namespace {

using InPlace = void (*)(char*);

struct InPlaceCase {
    const char* path;
    const char* expected;
};

// Each path is copied into a writable buffer first, since the operations edit their argument and
// the cases are literals. The closing null call has no result to compare; it passes by returning.
void ExpectInPlace(InPlace operation, std::initializer_list<InPlaceCase> cases) {
    for (const InPlaceCase& c : cases) {
        SCOPED_TRACE(c.path);
        char path[64];
        CopyBounded(path, c.path, sizeof path);
        operation(path);
        EXPECT_STREQ(path, c.expected);
    }
    operation(nullptr);
}

TEST(Paths, CutLastComponent) {
    // The scan runs backwards, erasing characters until a separator or colon. In "C:\dir" it
    // erases "dir" and meets the '\' right after the colon, which stays, giving "C:\"; in
    // "C:\dir\file" the '\' before "file" goes too. "C:file" stops at the colon, and "file" has
    // nothing to stop at and ends empty.
    ExpectInPlace(CutLastComponent, {
                                        {"C:\\dir\\file", "C:\\dir"},
                                        {"C:\\dir", "C:\\"},
                                        {"C:\\", "C:\\"},
                                        {"C:", "C:"},
                                        {"C:file", "C:"},
                                        {"dir\\", "dir"},
                                        {"\\\\server\\share\\dir", "\\\\server\\share"},
                                        {"\\file", "\\"},
                                        {"file", ""},
                                        {"", ""},
                                        {"a/b/c", "a/b"},
                                    });
    char path[32] = "C:\\Prog\\Bin\\x.exe";
    // The first call leaves "C:\Prog\Bin" and the second "C:\Prog": no trailing separator remains,
    // so repeated calls climb one directory at a time.
    CutLastComponent(path);
    CutLastComponent(path);
    EXPECT_STREQ(path, "C:\\Prog");
}

TEST(Paths, NamesAndExtensionsInPlace) {
    // The name starts after the last separator or colon, so a path that ends in a separator has an
    // empty name.
    ExpectInPlace(KeepFileName, {
                                    {"C:file.txt", "file.txt"},
                                    {"a/b\\c", "c"},
                                    {"C:\\dir\\", ""},
                                    {"plain", "plain"},
                                });
    ExpectInPlace(CutExtension, {
                                    {"a.tar.gz", "a.tar"},
                                    {"C:\\a.b\\file", "C:\\a"},  // the dot may be a directory's
                                    {"readme", "readme"},
                                });
    // Unlike CutLastComponent, this keeps no root: a lone '\' becomes "". Blank text is returned
    // before any stripping.
    ExpectInPlace(StripTrailingSlashes, {
                                            {"C:\\dir\\/\\", "C:\\dir"},
                                            {"\\", ""},
                                            {"  ", "  "},
                                            {"dir", "dir"},
                                        });
}

// Both functions split at the last dot wherever it stands, so "C:\a.b\file" yields the extension
// "b\file". "file." and "file" both give an empty extension, and the base drops the dot.
TEST(Paths, GetAndSplitExtension) {
    struct Case {
        const char* path;
        const char* ext;
        const char* base;
    } cases[] = {
        {"C:\\a.b\\file", "b\\file", "C:\\a"},
        {"file.", "", "file"},
        {"file", "", "file"},
        {"a.tar.gz", "gz", "a.tar"},
        {"", "", ""},
        {" .x", "x", " "},
        {"   ", "", "   "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // The junk makes an output that was never written fail the comparison, even where "" is
        // expected.
        char ext[16] = "junk";
        char base[16] = "junk";
        GetExtension(c.path, ext, sizeof ext);
        EXPECT_STREQ(ext, c.ext);
        // GetExtension has just left the right answer in ext, so it is spoiled again before
        // SplitExtension has to produce it.
        CopyBounded(ext, "junk", sizeof ext);
        SplitExtension(c.path, base, sizeof base, ext, sizeof ext);
        EXPECT_STREQ(base, c.base);
        EXPECT_STREQ(ext, c.ext);
    }
    char out[8] = "junk";
    GetExtension(nullptr, out, sizeof out);
    EXPECT_STREQ(out, "");

    // Into the path's own buffer.
    char path[16] = "name.txt";
    char ext[16];
    SplitExtension(path, path, sizeof path, ext, sizeof ext);
    EXPECT_STREQ(path, "name");
    EXPECT_STREQ(ext, "txt");
    CopyBounded(path, "name.txt", sizeof path);
    char base[16];
    // Here the extension goes to the front of path, where "txt" would overwrite the start of
    // "name". SplitExtension therefore has to copy the base out first, the reverse of its usual
    // order.
    SplitExtension(path, base, sizeof base, path, sizeof path);
    EXPECT_STREQ(base, "name");
    EXPECT_STREQ(path, "txt");
}

TEST(Paths, ExtensionComparisons) {
    EXPECT_EQ(CompareExtension("A.TXT", "txt"), 0);
    // The sign carries the order of the two extensions: "log" sorts before "txt".
    EXPECT_LT(CompareExtension("a.log", "txt"), 0);
    EXPECT_NE(CompareExtension("a.txt", ""), 0);
    // A path without a dot compares as having the extension "".
    EXPECT_EQ(CompareExtension("readme", ""), 0);

    EXPECT_EQ(ExtensionInList("a.LOG", "txt;log"), 1);
    // "lo" is a prefix of "log", but the lengths 2 and 3 differ, so the entry is passed over
    // before its characters are compared.
    EXPECT_EQ(ExtensionInList("a.lo", "txt;log"), 0);
    EXPECT_EQ(ExtensionInList("a.txt", ""), 0);
    EXPECT_EQ(ExtensionInList("readme", "txt;;log"), 1);  // the empty entry
    EXPECT_EQ(ExtensionInList("a.txt", nullptr), 0);

    // A long entry is compared whole, never as its first characters.
    std::string longExtension(250, 'x');
    std::string path = "a." + longExtension;
    EXPECT_EQ(ExtensionInList(path.c_str(), ("doc;" + longExtension).c_str()), 1);
    // The path's 199 characters equal the start of the 250-character entry, so a comparison cut to
    // the shorter length would wrongly match.
    EXPECT_EQ(ExtensionInList(("a." + longExtension.substr(0, 199)).c_str(),
                              ("doc;" + longExtension).c_str()),
              0);
    EXPECT_NE(CompareExtension(("a." + longExtension.substr(0, 199)).c_str(), path.c_str() + 2), 0);
}

TEST(Paths, Classification) {
    // A colon anywhere or a leading separator makes a path absolute, hence "C:dir" and "/usr". Any
    // text of up to two characters is top level, which is why "ab" is and "abc" is not. After
    // "C:\" one more separator ends top level, even a trailing one as in "C:\dir\".
    struct Case {
        const char* path;
        int plain;
        int absolute;
        int topLevel;
    } cases[] = {
        {"file.txt", 1, 0, 0},
        {"C:", 0, 1, 1},
        {"ab", 1, 0, 1},
        {"abc", 1, 0, 0},
        {"C:\\", 0, 1, 1},
        {"C:\\dir", 0, 1, 1},
        {"C:/dir", 0, 1, 1},
        {"C:\\dir\\sub", 0, 1, 0},
        {"C:\\dir\\", 0, 1, 0},
        {"C:dir", 0, 1, 0},
        {"\\\\server", 0, 1, 1},
        {"\\\\server\\share", 0, 1, 1},
        {"\\\\server\\share\\dir", 0, 1, 0},
        {"\\\\server/share/dir", 0, 1, 1},  // '/' does not count in a network path
        {"/usr", 0, 1, 0},
        {"a/b", 0, 0, 0},
        {"", 1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(IsPlainFileName(c.path), c.plain);
        EXPECT_EQ(IsAbsolutePath(c.path), c.absolute);
        EXPECT_EQ(IsTopLevelPath(c.path), c.topLevel);
    }
    EXPECT_EQ(IsAbsolutePath(nullptr), 0);
    EXPECT_EQ(IsTopLevelPath(nullptr), 1);
}

TEST(JoinPath, JoinsWithOneSeparatorAndOneDot) {
    // A separator or dot already in place is not doubled: "C:/a/" keeps its '/', ".txt" loses its
    // leading dot, and "b." supplies the dot itself. A directory given alone still gets its
    // trailing '\'.
    struct Case {
        const char* directory;
        const char* name;
        const char* extension;
        const char* expected;
    } cases[] = {
        {"C:\\a", "b", "txt", "C:\\a\\b.txt"},
        {"C:\\a\\", "b", ".txt", "C:\\a\\b.txt"},
        {"C:/a/", "b", "txt", "C:/a/b.txt"},
        {"C:\\a", "*", "*", "C:\\a\\*.*"},
        {nullptr, "b.", "txt", "b.txt"},
        {"C:\\a", nullptr, nullptr, "C:\\a\\"},
        {"C:\\a", "b", nullptr, "C:\\a\\b"},
        {nullptr, nullptr, "txt", ".txt"},
        {"", "b", "txt", "b.txt"},  // an empty directory adds no root
        {nullptr, nullptr, nullptr, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        char out[32] = "junk";
        JoinPath(out, c.directory, c.name, c.extension, sizeof out);
        EXPECT_STREQ(out, c.expected);
    }
}

TEST(JoinPath, AnswersNothingRatherThanAShorterPath) {
    // The limit counts only the given characters, not the added ones: 997 plus '\', '.' and the
    // terminator make the 1000 bytes of the work buffer. A directory of 998 is refused even alone,
    // although with its '\' and terminator it would just fit.
    std::string dir997(997, 'd');
    std::string dir998(998, 'd');
    char out[1200];

    JoinPath(out, dir997.c_str(), nullptr, nullptr, sizeof out);
    EXPECT_EQ(std::string(out), dir997 + "\\");
    JoinPath(out, dir998.c_str(), "n", nullptr, sizeof out);
    EXPECT_STREQ(out, "");
    JoinPath(out, dir998.c_str(), nullptr, nullptr, sizeof out);
    EXPECT_STREQ(out, "");
    // 997 given characters plus the added '\' and '.' fill the work exactly.
    JoinPath(out, std::string(995, 'd').c_str(), "n", ".e", sizeof out);
    EXPECT_EQ(std::string(out), std::string(995, 'd') + "\\n.e");

    char small[10];
    // "C:\dir\file.txt" needs 16 bytes with its terminator, so the answer is "" and not a cut
    // path. "C:\dir\fi" below has 9 characters and fills the 10 bytes exactly.
    JoinPath(small, "C:\\dir", "file", "txt", sizeof small);
    EXPECT_STREQ(small, "");
    JoinPath(small, "C:\\dir", "fi", nullptr, sizeof small);
    EXPECT_STREQ(small, "C:\\dir\\fi");
}

TEST(JoinPath, MayWriteOverItsOwnDirectory) {
    char path[32] = "C:\\dir";
    // path is both source and target. The result is complete in a separate buffer before path is
    // written, so the directory is still intact when it is read.
    JoinPath(path, path, "file", "txt", sizeof path);
    EXPECT_STREQ(path, "C:\\dir\\file.txt");
}

}  // namespace

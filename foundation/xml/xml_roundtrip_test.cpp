/*
 * Checks that what the writer puts out is what the reader takes in, and that saving never costs
 * the old file. TreeMaker fills a parsed document with random names, attributes and texts, the
 * document goes through SaveToBuffer and ParseText or through SaveFile and LoadFile, and
 * ExpectSameTree compares the two trees node by node. The same seed gives the same tree, so a
 * failure that prints its seed can be repeated. The helpers return void because the ASSERT macros
 * of GoogleTest need that, and hand their results back through parameters.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "foundation/xml/xml_document.h"
#include "tests/support/test_support.h"

#if !defined(_WIN32)
#include <csignal>
#include <sys/resource.h>
#endif

namespace {

// Builds a random tree out of one generator, so the order of the Pick calls decides the tree: an
// added or moved call changes the tree that a seed stands for.
class TreeMaker {
public:
    explicit TreeMaker(uint32_t seed) : random_(seed) {}

    // Texts only on leaves: an element's text before its children is read
    // back with the line break and indentation that follow it.
    void Fill(XML_ELEMENT* e, int depth) {
        // The name is set here for the root and the children alike, which is why children are
        // added with a null name below.
        ASSERT_EQ(e->SetName(Name().c_str()), XML_OK);
        int attributes = Pick(4);
        for (int i = 0; i < attributes; ++i) {
            // Repeated names on purpose: they must stay in their order.
            std::string name = Pick(3) == 0 ? "dup" : Name();
            ASSERT_EQ(e->AddAttributeWithValue(name.c_str(), Bytes(Pick(12)).c_str()), XML_OK);
        }
        // The root has depth 0 and only depths 0 to 3 get children, up to 3 each, so a tree has at
        // most five levels and 81 elements on the lowest.
        int children = depth < 4 ? Pick(4) : 0;
        if (children == 0) {
            if (Pick(4) != 0) {
                // At least one byte: the writer puts out an empty text just like no text, while
                // ExpectSameTree tells a null text from an empty one.
                ASSERT_EQ(e->SetText(Bytes(1 + Pick(40)).c_str()), XML_OK);
            }
            return;
        }
        for (int i = 0; i < children; ++i) {
            XML_ELEMENT* child = nullptr;
            ASSERT_EQ(e->AddChild(nullptr, &child), XML_OK);
            Fill(child, depth + 1);
        }
    }

private:
    // Gives 0 to n - 1; n must be above 0, as the remainder of a division by zero is undefined.
    int Pick(int n) { return static_cast<int>(random_() % static_cast<uint32_t>(n)); }

    // One to eight characters. The first comes from letters and the underscore alone, because an
    // XML name cannot begin with a digit or a hyphen. The sizes are less one to keep the
    // terminator out of the choice.
    std::string Name() {
        static const char start[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz_";
        static const char rest[] = "ABCXYZabcxyz_0123456789-";
        std::string name(1, start[Pick(sizeof start - 1)]);
        for (int n = Pick(8); n > 0; --n) name += rest[Pick(sizeof rest - 1)];
        return name;
    }

    // Every byte 1..255 turns up; blanks and references are favoured.
    std::string Bytes(int length) {
        static const char tricky[] = " \t\r\n&#x;<>\"'|~`";
        std::string text;
        for (int i = 0; i < length; ++i) {
            // 1 + Pick(255) gives 1 to 255; a zero byte would end the text early, since it is
            // passed on as a C string.
            text += Pick(3) == 0 ? tricky[Pick(sizeof tricky - 1)] : static_cast<char>(1 + Pick(255));
        }
        return text;
    }

    std::mt19937 random_;
};

void ExpectSameTree(const XML_ELEMENT* a, const XML_ELEMENT* b) {
    ASSERT_STREQ(a->ElementName(), b->ElementName());
    ASSERT_EQ(a->ElementText() == nullptr, b->ElementText() == nullptr) << a->ElementName();
    if (a->ElementText() != nullptr) {
        ASSERT_STREQ(a->ElementText(), b->ElementText());
    }
    // The counts are compared before the lists are walked, so y cannot run out while x still has
    // nodes. The same holds for the children below.
    ASSERT_EQ(a->AttributeCount(), b->AttributeCount());
    for (const XML_ATTRIBUTE *x = a->FirstAttribute(), *y = b->FirstAttribute(); x != nullptr;
         x = x->NextAttribute(), y = y->NextAttribute()) {
        ASSERT_STREQ(x->AttributeName(), y->AttributeName());
        ASSERT_STREQ(x->AttributeValue(), y->AttributeValue());
    }
    ASSERT_EQ(a->ChildCount(), b->ChildCount());
    for (const XML_ELEMENT *x = a->FirstChild(), *y = b->FirstChild(); x != nullptr;
         x = x->NextSibling(), y = y->NextSibling()) {
        ExpectSameTree(x, y);
    }
}

// Parsing a tiny document sets the encoding through its header and creates the root; Fill then
// renames that root and builds the tree under it.
void MakeDocument(XML_DOCUMENT& document, int32_t encoding, uint32_t seed) {
    std::string header = encoding == XML_ENCODING_UTF8
                             ? "<?xml version=\"1.0\" encoding=\"UTF8\"?><r/>"
                             : "<?xml version=\"1.0\"?><r/>";
    int32_t line = 0, column = 0;
    ASSERT_EQ(document.ParseText(header.c_str(), &line, &column), XML_OK);
    TreeMaker maker(seed);
    maker.Fill(document.RootElement(), 0);
}

TEST(XmlRoundTrip, RandomTreesThroughBuffersAndFilesInBothForms) {
    testsupport::TempDir dir;
    std::string path = dir.join("tree.xml");
    // Static, as a megabyte is a lot to ask of the stack.
    static char buffer[1 << 20];
    for (int32_t encoding : {XML_ENCODING_ISO, XML_ENCODING_UTF8}) {
        for (uint32_t seed = 1; seed <= 200; ++seed) {
            XML_DOCUMENT original;
            MakeDocument(original, encoding, seed);
            ASSERT_EQ(original.SaveToBuffer(buffer, sizeof buffer), XML_OK);
            XML_DOCUMENT fromBuffer;
            int32_t line = 0, column = 0;
            ASSERT_EQ(fromBuffer.ParseText(buffer, &line, &column), XML_OK)
                << "seed " << seed << " at " << line << ":" << column << "\n" << buffer;
            EXPECT_EQ(fromBuffer.Encoding(), encoding);
            ExpectSameTree(original.RootElement(), fromBuffer.RootElement());

            // Each save goes to the same path, so from the second one on it also replaces an
            // existing file.
            ASSERT_EQ(original.SaveFile(path.c_str()), XML_OK);
            XML_DOCUMENT fromFile;
            ASSERT_EQ(fromFile.LoadFile(path.c_str(), &line, &column), XML_OK) << "seed " << seed;
            ExpectSameTree(original.RootElement(), fromFile.RootElement());
        }
    }
}

TEST(XmlSaveFile, ReplacesTheOldFileAndLeavesNoTemporaryFile) {
    testsupport::TempDir dir;
    std::string path = dir.join("pool.vexil");
    ASSERT_TRUE(testsupport::WriteFile(path, "old content"));
    XML_DOCUMENT document;
    MakeDocument(document, XML_ENCODING_ISO, 7);
    ASSERT_EQ(document.SaveFile(path.c_str()), XML_OK);
    XML_DOCUMENT loaded;
    int32_t line = 0, column = 0;
    ASSERT_EQ(loaded.LoadFile(path.c_str(), &line, &column), XML_OK);
    ExpectSameTree(document.RootElement(), loaded.RootElement());
    // Looks under the first three temporary names, ending in .~00, .~01 and .~02.
    for (int i = 0; i < 3; ++i) {
        std::string temp = path + ".~0" + std::to_string(i);
        EXPECT_EQ(testsupport::ReadFile(temp), "") << temp;
    }
    // The backslash separates directories on Windows and is a plain character of a name elsewhere;
    // the directory does not exist either way.
    EXPECT_EQ(document.SaveFile(dir.join("missing\\dir/x.xml").c_str()), XML_FILE_NOT_FOUND);
}

#if !defined(_WIN32)
// A write that fails part-way (here the file size limit) must leave the old
// file as it was.
TEST(XmlSaveFile, AFailedWriteKeepsTheOldFile) {
    testsupport::TempDir dir;
    std::string path = dir.join("pool.vexil");
    std::string old(100, 'o');
    ASSERT_TRUE(testsupport::WriteFile(path, old));
    XML_DOCUMENT document;
    MakeDocument(document, XML_ENCODING_ISO, 3);
    // Each child takes 7 bytes on its line, a blank, the tag and the line end, so 2000 of them
    // come to 14000 bytes, well over the limit of 4096 set below.
    for (int i = 0; i < 2000; ++i) ASSERT_EQ(document.RootElement()->AddChild("x", nullptr), XML_OK);

    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    struct rlimit small = saved;
    // Only the soft limit is lowered, since a process without privileges can raise that one again
    // afterwards.
    small.rlim_cur = 4096;
    // By default SIGXFSZ ends the process; while it is ignored, the write past the limit fails
    // with an error that SaveFile can report.
    void (*previous)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    XML_RESULT result = document.SaveFile(path.c_str());
    // Limit and handler are put back before the checks, so a failed check cannot leave later tests
    // running under them.
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);

    EXPECT_EQ(result, XML_WRITE_FAILED);
    EXPECT_EQ(testsupport::ReadFile(path), old);
    EXPECT_EQ(testsupport::ReadFile(path + ".~00"), "");
}
#endif

}  // namespace

/*
 * Pins the exact bytes the writer puts out: layout, escaping in both encodings, block text, and
 * the behaviour at the limits of buffer and nesting. Most tests get a document with an empty root
 * from Start, change it through the model and compare the string from Saved with a literal. The
 * text buffer and the single-element writer are also called directly. A change to the output
 * format, even of one blank, is meant to show up here.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_writer.h"
#include "tests/support/test_support.h"

namespace {

const char kIsoHeader[] = "<?xml version=\"1.0\" encoding=\"ISO-8859-15\"?>\r\n";
const char kUtf8Header[] = "<?xml version=\"1.0\" encoding=\"UTF8\"?>\r\n";

// A document in the given form with an empty root named r.
void Start(XML_DOCUMENT& document, int32_t encoding) {
    // Without an encoding in its header the text is read as the ISO form; the writer still names
    // ISO-8859-15 when it saves.
    std::string text = encoding == XML_ENCODING_UTF8
                           ? "<?xml version=\"1.0\" encoding=\"UTF8\"?><r/>"
                           : "<?xml version=\"1.0\"?><r/>";
    int32_t line = 0, column = 0;
    ASSERT_EQ(document.ParseText(text.c_str(), &line, &column), XML_OK);
}

std::string Saved(const XML_DOCUMENT& document) {
    // Shared by all calls, which is fine because the return copies the text into a new string
    // before the next call can overwrite it.
    static char buffer[1 << 16];
    EXPECT_EQ(document.SaveToBuffer(buffer, sizeof buffer), XML_OK);
    return buffer;
}

// Covers the three shapes of an element: with children, with text only and with neither. The root
// has both text and children, so its text moves to a line of its own, one blank in, like the
// OBJECT below it.
TEST(XmlWriter, LayoutOfADocument) {
    XML_DOCUMENT document;
    Start(document, XML_ENCODING_ISO);
    XML_ELEMENT* root = document.RootElement();
    ASSERT_EQ(root->SetAttribute("Name", "pool"), XML_OK);
    ASSERT_EQ(root->SetText("head"), XML_OK);
    XML_ELEMENT* object = nullptr;
    ASSERT_EQ(root->AddChild("OBJECT", &object), XML_OK);
    ASSERT_EQ(object->AddAttributeWithInt("Id", 3), XML_OK);
    ASSERT_EQ(object->AddChildWithText("Path", "C:\\x y", nullptr), XML_OK);
    ASSERT_EQ(object->AddChild("EMPTY", nullptr), XML_OK);
    ASSERT_EQ(root->AddChild(" ", nullptr), XML_OK);  // blank name: not written
    EXPECT_EQ(Saved(document), std::string(kIsoHeader) +
                                   "<r Name=\"pool\">\r\n"
                                   " head\r\n"
                                   " <OBJECT Id=\"3\">\r\n"
                                   "  <Path>C:\\x y</Path>\r\n"
                                   "  <EMPTY/>\r\n"
                                   " </OBJECT>\r\n"
                                   "</r>\r\n");
}

TEST(XmlWriter, SmallPieces) {
    XML_DOCUMENT document;
    Start(document, XML_ENCODING_ISO);
    // Takes the root's name away, and the writer skips an element without one; the header is all
    // that remains.
    document.RootElement()->ClearElement();
    EXPECT_EQ(Saved(document), kIsoHeader);  // a root without name

    XML_ELEMENT a;
    ASSERT_EQ(a.SetName("a"), XML_OK);
    char out[64];
    XML_TEXT_BUFFER buffer;
    InitTextBuffer(&buffer, out, sizeof out);
    // The element belongs to no tree. The document is passed for its indent character and
    // encoding, and depth 2 gives the two blanks in front.
    ASSERT_EQ(WriteElementToBuffer(&a, &document, &buffer, 2), XML_OK);
    EXPECT_STREQ(out, "  <a/>\r\n");

    XML_ATTRIBUTE* blankName = nullptr;
    ASSERT_EQ(a.AddAttribute(&blankName), XML_OK);
    ASSERT_EQ(blankName->SetAttributeName("\t"), XML_OK);
    XML_ATTRIBUTE* nullValue = nullptr;
    ASSERT_EQ(a.AddAttribute(&nullValue), XML_OK);
    ASSERT_EQ(nullValue->SetAttributeName("v"), XML_OK);
    InitTextBuffer(&buffer, out, sizeof out);
    ASSERT_EQ(WriteElementToBuffer(&a, &document, &buffer, 0), XML_OK);
    // Two blanks before v: one was written for the attribute with the blank name, which then added
    // nothing itself. The value that was never set comes out empty.
    EXPECT_STREQ(out, "<a  v=\"\"/>\r\n");
}

// One text in the bytes of the model and what it must become in each form.
struct Escape {
    const char* text;
    const char* iso;
    const char* utf8;
};

TEST(XmlWriter, EscapingInBothForms) {
    // In the ISO form the bytes from 0x80 up pass unchanged; in UTF-8 they are converted as
    // Windows-1252, so 0x80 becomes the three bytes E2 82 AC. References are the same in both
    // forms, two digits each, and stand for markup characters, control characters and some
    // punctuation.
    const Escape cases[] = {
        {"x<y", "x&#x3C;y", "x&#x3C;y"},
        {"\xE4", "\xE4", "\xC3\xA4"},
        {"\x80", "\x80", "\xE2\x82\xAC"},
        {"\x93\x99\x9F", "\x93\x99\x9F", "\xE2\x80\x9C\xE2\x84\xA2\xC5\xB8"},
        // The five bytes Windows-1252 leaves undefined keep their own value.
        {"\x81\x8D\x8F\x90\x9D", "\x81\x8D\x8F\x90\x9D", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D"},
        {"'|\"&`~>", "&#x27;&#x7C;&#x22;&#x26;&#x60;&#x7E;&#x3E;",
         "&#x27;&#x7C;&#x22;&#x26;&#x60;&#x7E;&#x3E;"},
        {"a\x01\x1F\x7F", "a&#x01;&#x1F;&#x7F;", "a&#x01;&#x1F;&#x7F;"},
        {"#;=?@[\\]^{}", "#;=?@[\\]^{}", "#;=?@[\\]^{}"},
    };
    for (const Escape& c : cases) {
        for (int32_t encoding : {XML_ENCODING_ISO, XML_ENCODING_UTF8}) {
            XML_DOCUMENT document;
            Start(document, encoding);
            // The same text serves as value and as content. None of the cases starts with a blank,
            // the one point where the two are escaped differently.
            ASSERT_EQ(document.RootElement()->SetAttribute("v", c.text), XML_OK);
            ASSERT_EQ(document.RootElement()->SetText(c.text), XML_OK);
            const char* escaped = encoding == XML_ENCODING_UTF8 ? c.utf8 : c.iso;
            std::string header = encoding == XML_ENCODING_UTF8 ? kUtf8Header : kIsoHeader;
            EXPECT_EQ(Saved(document), header + "<r v=\"" + escaped + "\">" + escaped + "</r>\r\n")
                << c.text;
        }
    }
}

// Blanks before an element's text would be skipped on reading, and a text of
// blanks only would not be written at all.
TEST(XmlWriter, BlankTextsAndLeadingBlanksAreKept) {
    // In the fourth case the two leading blanks become references, while the blanks inside and at
    // the end stay as they are. The empty text is the only one that gives a tag without content.
    const std::pair<const char*, const char*> cases[] = {
        {"\t", "<r>&#x09;</r>\r\n"},
        {"\r\n", "<r>&#x0D;&#x0A;</r>\r\n"},
        {" ", "<r>&#x20;</r>\r\n"},
        {"  x y ", "<r>&#x20;&#x20;x y </r>\r\n"},
        {"", "<r/>\r\n"},
    };
    for (const auto& c : cases) {
        XML_DOCUMENT document;
        Start(document, XML_ENCODING_ISO);
        ASSERT_EQ(document.RootElement()->SetText(c.first), XML_OK);
        EXPECT_EQ(Saved(document), std::string(kIsoHeader) + c.second);
    }
    // Attribute values are read from their quote on: no reference needed.
    XML_DOCUMENT document;
    Start(document, XML_ENCODING_ISO);
    ASSERT_EQ(document.RootElement()->SetAttribute("v", " x"), XML_OK);
    EXPECT_EQ(Saved(document), std::string(kIsoHeader) + "<r v=\" x\"/>\r\n");
}

TEST(XmlWriter, BlockTextInLinesOf80Bytes) {
    XML_DOCUMENT document;
    Start(document, XML_ENCODING_ISO);
    XML_ELEMENT* data = nullptr;
    // 87 bytes in all: the first line takes the 80 A, the second the other 7, of which the last
    // two grow to references of 6 bytes each. The second line is therefore 17 characters long.
    std::string text = std::string(80, 'A') + std::string(5, 'B') + "<&";
    ASSERT_EQ(document.RootElement()->AddChildWithText("DATA", text.c_str(), &data), XML_OK);
    // The mode belongs to the element and is set after its text; the writer looks at it only when
    // saving.
    data->SetTextMode(XML_TEXT_BLOCK);
    EXPECT_EQ(Saved(document), std::string(kIsoHeader) + "<r>\r\n <DATA>\r\n " +
                                   std::string(80, 'A') + "\r\n BBBBB&#x3C;&#x26;\r\n </DATA>\r\n</r>\r\n");
}

TEST(XmlWriter, Utf8ReferencesAreLowerCaseInFilesAndUpperCaseInBuffers) {
    XML_DOCUMENT document;
    Start(document, XML_ENCODING_UTF8);
    // The line feed is used because its code, 0A, has a letter among its digits; a reference such
    // as &#x20; would look the same in both outputs.
    ASSERT_EQ(document.RootElement()->SetText("a\nb"), XML_OK);
    EXPECT_EQ(Saved(document), std::string(kUtf8Header) + "<r>a&#x0A;b</r>\r\n");
    testsupport::TempDir dir;
    std::string path = dir.join("out.xml");
    ASSERT_EQ(document.SaveFile(path.c_str()), XML_OK);
    EXPECT_EQ(testsupport::ReadFile(path), std::string(kUtf8Header) + "<r>a&#x0a;b</r>\r\n");
}

TEST(XmlWriter, BufferFull) {
    XML_DOCUMENT document;
    Start(document, XML_ENCODING_ISO);
    ASSERT_EQ(document.RootElement()->SetText("text"), XML_OK);
    // The header is 46 bytes and the element 13, so the whole is 59 bytes long.
    std::string whole = Saved(document);
    char out[256];
    EXPECT_EQ(document.SaveToBuffer(out, 10), XML_BUFFER_FULL);
    // Not even the header fits into 10 bytes, and as it is a single append nothing of it is
    // written. The empty string comes from InitTextBuffer.
    EXPECT_STREQ(out, "");
    // Every append leaves one byte spare, so the whole output needs two more.
    int32_t exact = static_cast<int32_t>(whole.size()) + 2;
    EXPECT_EQ(document.SaveToBuffer(out, exact), XML_OK);
    EXPECT_EQ(whole, out);
    // With 60 bytes, 4 are left after the first 56 written. The last append, the 3 bytes that
    // close the tag and the line, needs 5 and is refused whole.
    EXPECT_EQ(document.SaveToBuffer(out, exact - 1), XML_BUFFER_FULL);
    EXPECT_EQ(std::string(kIsoHeader) + "<r>text</r", out);  // up to the last append that fitted
    // A capacity of 0 leaves the memory untouched, even its first byte.
    EXPECT_EQ(document.SaveToBuffer(out, 0), XML_BUFFER_FULL);
}

TEST(XmlWriter, TextBufferAppends) {
    char out[8];
    XML_TEXT_BUFFER buffer;
    InitTextBuffer(&buffer, out, 5);
    // Three characters need 5 bytes, which is just what there is. The 2 left over are too few for
    // another run or text of one character, which would need 3, but enough for AppendChar.
    EXPECT_EQ(AppendRepeated(&buffer, ' ', 3), 0);
    EXPECT_EQ(buffer.remaining, 2);
    EXPECT_EQ(AppendRepeated(&buffer, ' ', 1), -1);
    EXPECT_EQ(AppendText(&buffer, "x"), -1);
    EXPECT_EQ(AppendChar(&buffer, 'x'), 0);
    EXPECT_STREQ(out, "   x");
    EXPECT_EQ(AppendChar(&buffer, 'y'), -1);
    // Appends of nothing succeed even in a full buffer, as they return before the room is checked.
    EXPECT_EQ(AppendText(&buffer, ""), 0);
    EXPECT_EQ(AppendChar(&buffer, '\0'), 0);
    EXPECT_EQ(AppendRepeated(&buffer, 'z', 0), 0);
    InitTextBuffer(&buffer, out, sizeof out);
    // The five characters need 7 of the 8 bytes.
    EXPECT_EQ(AppendFormat(&buffer, "%d-%s", 42, "ab"), 0);
    EXPECT_STREQ(out, "42-ab");
}

TEST(XmlWriter, EncodingNames) {
    char name[20];
    EncodingName(XML_ENCODING_UTF8, name, sizeof name);
    EXPECT_STREQ(name, "UTF8");
    // 7 is neither of the two encoding codes, so it takes the name used for everything but UTF-8.
    EncodingName(7, name, sizeof name);
    EXPECT_STREQ(name, "ISO-8859-15");
}

TEST(XmlWriter, NestingBeyondTheLimitIsRefused) {
    XML_DOCUMENT document;
    Start(document, XML_ENCODING_ISO);
    XML_ELEMENT* e = document.RootElement();
    // The root has nesting 0, and 511 more levels bring the deepest element to 511, the last value
    // allowed. Each step adds the child to e and moves e on to that child.
    for (int i = 1; i < kXmlMaxDepth; ++i) ASSERT_EQ(e->AddChild("a", &e), XML_OK);
    // Every level is indented one blank further on both of its tag lines, which alone comes to
    // about 260000 bytes here.
    static char out[1 << 20];
    EXPECT_EQ(document.SaveToBuffer(out, sizeof out), XML_OK);
    // One more level reaches nesting 512 and is refused. The model itself accepts the child; the
    // limit is applied when writing.
    ASSERT_EQ(e->AddChild("a", nullptr), XML_OK);
    EXPECT_EQ(document.SaveToBuffer(out, sizeof out), XML_NO_MEMORY);
}

}  // namespace

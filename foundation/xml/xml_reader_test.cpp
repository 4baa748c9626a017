/*
 * Checks the reader from outside, through ParseText, LoadFile and the two tokenizers. Most tests
 * run a table of small texts, each against a fresh document, and compare either the error code
 * with its position or the resulting tree. The tests that keep one document over several parses do
 * so to show what a new parse resets and what it leaves alone. Parse is the shared route for texts
 * that must be accepted; it gives the root, or null after recording the failure.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_reader.h"
#include "tests/support/test_support.h"

namespace {

const std::string kHeader = "<?xml version=\"1.0\"?>\n";

struct Malformed {
    // Printed when a check fails, since the loop would otherwise not tell which row it was.
    const char* what;
    std::string text;
    XML_RESULT code;
    // Line and column count from 1 and name the byte at which the reader stopped, which is not
    // always the start of the faulty construct.
    int32_t line;
    int32_t column;
};

TEST(XmlReader, MalformedTextsGiveTheirCodeAndPosition) {
    // To check a column, count bytes up to where the cursor stops. In <a x="a|b"/> the bar is byte
    // 8 and ends the value scan, so a quote is expected there. In the unterminated header value
    // the "?" still belongs to the value and the ">" stops it, at byte 20. A closing tag of
    // another name is reported after its ">", so <a></b> gives 8 and not 4.
    const Malformed cases[] = {
        {"empty text", "", XML_BAD_HEADER, 1, 1},
        {"root without header", "<root/>", XML_BAD_HEADER, 1, 1},
        {"comment before header", "<!-- c --><?xml version=\"1.0\"?><a/>", XML_BAD_HEADER, 1, 1},
        {"other instruction first", "<?php x?><?xml version=\"1.0\"?><a/>", XML_BAD_HEADER, 1, 1},
        {"no blank after xml", "<?xml?><a/>", XML_BAD_HEADER, 1, 1},
        {"tab after xml", "<?xml\tversion=\"1.0\"?><a/>", XML_BAD_HEADER, 1, 1},
        {"upper-case xml", "<?XML version=\"1.0\"?><a/>", XML_BAD_HEADER, 1, 1},
        {"header blanks then junk", "\n\n  <a/>", XML_BAD_HEADER, 3, 3},
        {"header never closed", "<?xml version=\"1.0\"\n<a/>", XML_BAD_HEADER, 1, 1},
        {"single-quoted header values", "<?xml version='1.0' encoding='UTF8'?><a/>",
         XML_QUOTE_EXPECTED, 1, 15},
        {"header value unterminated", "<?xml version=\"1.0?><a/>", XML_QUOTE_EXPECTED, 1, 20},
        {"nothing after header", kHeader, XML_LT_EXPECTED, 2, 1},
        {"text instead of root", kHeader + "text", XML_LT_EXPECTED, 2, 1},
        {"blank after <", kHeader + "< a/>", XML_BAD_TAG_NAME, 2, 2},
        {"empty tag", kHeader + "<>", XML_BAD_TAG_NAME, 2, 2},
        {"name starting with digit", kHeader + "<1a/>", XML_BAD_TAG_NAME, 2, 2},
        {"comment among children", kHeader + "<a><!-- c --></a>", XML_BAD_TAG_NAME, 2, 5},
        {"instruction among children", kHeader + "<a><?pi x?></a>", XML_BAD_TAG_NAME, 2, 5},
        {"CDATA among children", kHeader + "<a><![CDATA[x]]></a>", XML_BAD_TAG_NAME, 2, 5},
        {"prefixed element name", kHeader + "<a:b/>", XML_GT_EXPECTED, 2, 3},
        {"attribute name with digit first", kHeader + "<a 1x=\"2\"/>", XML_GT_EXPECTED, 2, 4},
        {"attributes not separated", kHeader + "<a x=\"1\"y=\"2\"/>", XML_GT_EXPECTED, 2, 9},
        {"slash then blank", kHeader + "<a x=\"1\"/ >", XML_GT_EXPECTED, 2, 9},
        {"start tag cut off", kHeader + "<a x=\"1\"", XML_GT_EXPECTED, 2, 9},
        {"blank before closing >", kHeader + "<a></a >", XML_GT_EXPECTED, 2, 7},
        {"attribute without =", kHeader + "<a x/>", XML_EQUALS_EXPECTED, 2, 5},
        {"attribute without value", kHeader + "<a x=/>", XML_QUOTE_EXPECTED, 2, 6},
        {"unquoted value", kHeader + "<a x=1/>", XML_QUOTE_EXPECTED, 2, 6},
        {"single-quoted value", kHeader + "<a x='1'/>", XML_QUOTE_EXPECTED, 2, 6},
        {"raw vertical bar in value", kHeader + "<a x=\"a|b\"/>", XML_QUOTE_EXPECTED, 2, 8},
        {"raw tilde in value", kHeader + "<a x=\"a~b\"/>", XML_QUOTE_EXPECTED, 2, 8},
        {"raw grave accent in value", kHeader + "<a x=\"a`b\"/>", XML_QUOTE_EXPECTED, 2, 8},
        {"raw apostrophe in value", kHeader + "<a x=\"a'b\"/>", XML_QUOTE_EXPECTED, 2, 8},
        {"raw < in value", kHeader + "<a x=\"a<b\"/>", XML_QUOTE_EXPECTED, 2, 8},
        {"raw tab in value", kHeader + "<a x=\"a\tb\"/>", XML_QUOTE_EXPECTED, 2, 8},
        {"raw line feed in value", kHeader + "<a x=\"a\nb\"/>", XML_QUOTE_EXPECTED, 2, 8},
        {"value cut off", kHeader + "<a x=\"1", XML_QUOTE_EXPECTED, 2, 8},
        {"no closing tag", kHeader + "<a>", XML_CLOSING_TAG_EXPECTED, 2, 4},
        {"text without closing tag", kHeader + "<a>text", XML_CLOSING_TAG_EXPECTED, 2, 8},
        {"text after first child", kHeader + "<a><b/>text</a>", XML_CLOSING_TAG_EXPECTED, 2, 8},
        {"text between children", kHeader + "<a><b/>t<c/></a>", XML_CLOSING_TAG_EXPECTED, 2, 8},
        {"empty closing name", kHeader + "<a></>", XML_BAD_TAG_NAME, 2, 6},
        {"closing tag of another name", kHeader + "<a></b>", XML_TAG_MISMATCH, 2, 8},
        {"closing tag differing in case", kHeader + "<a></A>", XML_TAG_MISMATCH, 2, 8},
        {"closing name a prefix", kHeader + "<ab></a>", XML_TAG_MISMATCH, 2, 9},
        {"second root", kHeader + "<a/><b/>", XML_TRAILING_TEXT, 2, 5},
        {"text after root", kHeader + "<a/>\n  x", XML_TRAILING_TEXT, 3, 3},
        {"fifth byte of third line", kHeader + "<a>\n<b c/>\n</a>", XML_EQUALS_EXPECTED, 3, 5},
        {"carriage return counts one byte", kHeader + "<a>\r<b c/></a>", XML_EQUALS_EXPECTED, 2, 9},
        {"tab counts one byte", "<?xml version=\"1.0\"?>\t<a></b>", XML_TAG_MISMATCH, 1, 30},
    };
    for (const Malformed& c : cases) {
        XML_DOCUMENT document;
        // Starting from -1 shows that ParseText wrote both values itself.
        int32_t line = -1, column = -1;
        EXPECT_EQ(document.ParseText(c.text.c_str(), &line, &column), c.code) << c.what;
        EXPECT_EQ(line, c.line) << c.what;
        EXPECT_EQ(column, c.column) << c.what;
    }
}

TEST(XmlReader, AcceptsTheLanguagesLooseEnds) {
    // Each of these departs from tidy XML but must parse. The stray number passes because the
    // header reader jumps to the next "?>" once it meets something that cannot start an attribute.
    const std::pair<const char*, std::string> cases[] = {
        {"blanks before header", "  \n <?xml version=\"1.0\"?><a/>"},
        {"byte order mark", "\xEF\xBB\xBF<?xml version=\"1.0\"?><a/>"},
        {"third pseudo-attribute",
         "<?xml version=\"1.0\" encoding=\"UTF8\" standalone=\"yes\"?><a/>"},
        {"stray number before ?>", "<?xml version=\"1.0\" 42?><a/>"},
        {"blanks around =", kHeader + "<a x = \"1\"/>"},
        {"blank before >", kHeader + "<a x=\"1\" ></a>"},
        {"quote directly before />", kHeader + "<a x=\"1\"/>"},
        {"trailing blanks after root", kHeader + "<a/>\r\n\t \r\n"},
        {"names with digits, hyphens and underscores", kHeader + "<_a-1 b_2-c=\"\"></_a-1>"},
    };
    for (const auto& c : cases) {
        XML_DOCUMENT document;
        int32_t line = -1, column = -1;
        EXPECT_EQ(document.ParseText(c.second.c_str(), &line, &column), XML_OK) << c.first;
        // Success sets both to 0, a value no failure gives, because real positions start at 1.
        EXPECT_EQ(line, 0) << c.first;
        EXPECT_EQ(column, 0) << c.first;
    }
}

// Uses EXPECT and a null result because the ASSERT macros only work in functions that return void.
// Callers therefore have to check for null before they use the root.
XML_ELEMENT* Parse(XML_DOCUMENT& document, const std::string& text) {
    int32_t line = 0, column = 0;
    XML_RESULT result = document.ParseText(text.c_str(), &line, &column);
    EXPECT_EQ(result, XML_OK) << text << " at " << line << ":" << column;
    return result == XML_OK ? document.RootElement() : nullptr;
}

TEST(XmlReader, BuildsTheTreeInDocumentOrder) {
    XML_DOCUMENT document;
    XML_ELEMENT* root =
        Parse(document, kHeader + "<TASKPOOL Name=\"p\" Id=\"7\">\n  head\n  <A x=\"1\"/>\n"
                                  "  <B>text</B>\n</TASKPOOL>\n");
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->ElementName(), "TASKPOOL");
    // The blanks before "head" are skipped ahead of the text, but the line feed and two blanks
    // after it stay, since the text runs up to the next "<".
    EXPECT_STREQ(root->ElementText(), "head\n  ");
    ASSERT_EQ(root->AttributeCount(), 2);
    EXPECT_STREQ(root->FirstAttribute()->AttributeName(), "Name");
    EXPECT_EQ(root->AttributeInt("Id", 0), 7);
    ASSERT_EQ(root->ChildCount(), 2);
    XML_ELEMENT* a = root->FirstChild();
    EXPECT_STREQ(a->ElementName(), "A");
    // An element closed by "/>" never reaches the text step, so it has no text at all rather than
    // an empty one.
    EXPECT_EQ(a->ElementText(), nullptr);
    EXPECT_EQ(a->Parent(), root);
    EXPECT_STREQ(a->NextSibling()->ElementText(), "text");
    EXPECT_EQ(root->LastChild(), a->NextSibling());
    EXPECT_STREQ(document.Version(), "1.0");
}

TEST(XmlReader, ElementText) {
    const std::pair<std::string, const char*> cases[] = {
        {"<a>  x y \r\n </a>", "x y \r\n "},  // leading blanks go, trailing stay
        {"<a>\r\n\t </a>", nullptr},          // only blanks: no text
        {"<a></a>", nullptr},
        {"<a>x<b/></a>", "x"},
        {"<a>&amp;&lt;</a>", "&amp;&lt;"},  // named references stay as written
        {"<a>a&#x3C;b</a>", "a<b"},
    };
    for (const auto& c : cases) {
        XML_DOCUMENT document;
        XML_ELEMENT* root = Parse(document, kHeader + c.first);
        ASSERT_NE(root, nullptr);
        // Null needs its own branch, because "no text" and "empty text" are different results and
        // EXPECT_STREQ would need a null literal to tell them apart in the table.
        if (c.second == nullptr) {
            EXPECT_EQ(root->ElementText(), nullptr) << c.first;
        } else {
            EXPECT_STREQ(root->ElementText(), c.second) << c.first;
        }
    }
}

// References decode only in their well-formed shapes and for bytes 1..255;
// everything else stays as written.
TEST(XmlReader, CharacterReferences) {
    // The pairs sit at the edges of the rule: 255 decodes and 256 does not, 0 is refused, and
    // 99999999999 must not wrap round into an accepted value. The capital X, the missing digits
    // and the missing semicolon leave the text unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"&#x41;", "A"},           {"&#x4a;&#x4A;", "JJ"},    {"&#65;", "A"},
        {"&#123;", "{"},           {"&#x7C;", "|"},           {"&#xE4;", "\xE4"},
        {"&#255;", "\xFF"},        {"&#1;", "\x01"},          {"&#x041;", "A"},
        {"&#x00;x", "&#x00;x"},    {"&#0;", "&#0;"},          {"&#256;", "&#256;"},
        {"&#x100;", "&#x100;"},    {"&#x;", "&#x;"},          {"&#;", "&#;"},
        {"&#x41", "&#x41"},        {"&#xG1;", "&#xG1;"},      {"&#X41;", "&#X41;"},
        {"&#1a;", "&#1a;"},        {"&#99999999999;", "&#99999999999;"},
        {"&#x26;#x41;", "&#x41;"},  // decoded once, left to right
    };
    // The two encodings run through different decoders, which must agree on references. Each
    // reference is placed in a value and in a text, because attributes choose between a plain copy
    // and decoding while texts go through DecodeInto.
    for (const char* encoding : {"ISO-8859-15", "UTF8"}) {
        for (const auto& c : cases) {
            XML_DOCUMENT document;
            std::string head = std::string("<?xml version=\"1.0\" encoding=\"") + encoding + "\"?>";
            XML_ELEMENT* root =
                Parse(document, head + "<a v=\"" + c.first + "\">" + c.first + "</a>");
            ASSERT_NE(root, nullptr);
            EXPECT_STREQ(root->ElementText(), c.second) << encoding << " " << c.first;
            char value[64];
            root->AttributeText("v", "", value, sizeof value);
            EXPECT_STREQ(value, c.second) << encoding << " " << c.first;
        }
    }
}

TEST(XmlReader, Encodings) {
    struct Case {
        const char* encoding;  // null: no encoding pseudo-attribute
        const char* raw;
        const char* decoded;
    };
    // In the UTF8 form C3 A4 is one character, U+00E4, and becomes the single byte E4; E2 82 AC is
    // the euro sign and becomes 80. A character with no target byte becomes one blank, however
    // many bytes it had. With any other encoding name, or none, the same bytes stay as they are.
    const Case cases[] = {
        {"UTF8", "\xC3\xA4", "\xE4"},
        {"utf8", "\xC3\xA4", "\xE4"},
        {"UTF-8", "\xC3\xA4", "\xE4"},
        {"utf-8", "\xE2\x82\xAC", "\x80"},
        {"UTF8", "\xE2\x80\x9C\xE2\x84\xA2\xC5\xB8", "\x93\x99\x9F"},
        {"UTF8", "\xC2\x81\xC2\x8D\xC2\x8F\xC2\x90\xC2\x9D", "\x81\x8D\x8F\x90\x9D"},
        {"UTF8", "a\xF0\x9F\x98\x80z", "a z"},  // four bytes, one blank
        {"UTF8", "\xE4\xB8\xAD", " "},          // no Windows-1252 byte
        {"UTF8", "x\xC3", "x "},                 // cut short by the segment's end
        {"UTF8", "x\xE2\x82", "x "},
        {"ISO-8859-1", "\xC3\xA4", "\xC3\xA4"},
        {"ISO-8859-15", "\xE4", "\xE4"},
        {"windows-1252", "\xC3\xA4", "\xC3\xA4"},
        {"UTF16", "\xC3\xA4", "\xC3\xA4"},
        {"", "\xC3\xA4", "\xC3\xA4"},
        {nullptr, "\xC3\xA4", "\xC3\xA4"},
    };
    for (const Case& c : cases) {
        XML_DOCUMENT document;
        std::string head = "<?xml version=\"1.0\"";
        if (c.encoding != nullptr) head += std::string(" encoding=\"") + c.encoding + "\"";
        // The raw bytes are followed by a quote in the value and by "<" in the text. The cut-off
        // sequences thus also show that decoding stops at the end of the run and does not swallow
        // the byte after it.
        XML_ELEMENT* root = Parse(document, head + "?><a v=\"" + c.raw + "\">" + c.raw + "</a>");
        ASSERT_NE(root, nullptr);
        const char* name = c.encoding != nullptr ? c.encoding : "(none)";
        EXPECT_STREQ(root->ElementText(), c.decoded) << name;
        char value[64];
        root->AttributeText("v", "", value, sizeof value);
        EXPECT_STREQ(value, c.decoded) << name;
    }
}

// A document kept for many parses (as the XML action keeps one) must read
// each text by its own header, not by the one before.
TEST(XmlReader, EachParseStartsInTheIsoForm) {
    XML_DOCUMENT document;
    ASSERT_NE(Parse(document, "<?xml version=\"1.0\" encoding=\"UTF8\"?><a>\xC3\xA4</a>"), nullptr);
    EXPECT_EQ(document.Encoding(), XML_ENCODING_UTF8);
    // The second header names no encoding, so C3 A4 must stay two bytes; had UTF8 carried over,
    // the text would be the single byte E4.
    XML_ELEMENT* root = Parse(document, "<?xml version=\"1.0\"?><a>\xC3\xA4</a>");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(document.Encoding(), XML_ENCODING_ISO);
    EXPECT_STREQ(root->ElementText(), "\xC3\xA4");
}

TEST(XmlReader, HeaderValues) {
    XML_DOCUMENT document;
    // A second pseudo-attribute glued to the first is passed over unread.
    ASSERT_NE(Parse(document, "<?xml version=\"1.0\"encoding=\"UTF8\"?><a/>"), nullptr);
    EXPECT_EQ(document.Encoding(), XML_ENCODING_ISO);
    ASSERT_NE(Parse(document, "<?xml version=\"12345678901234567890123\"?><a/>"), nullptr);
    // The 23 digits are cut to 19, so an overlong version is shortened and does not make the parse
    // fail.
    EXPECT_STREQ(document.Version(), "1234567890123456789");
}

TEST(XmlReader, NestingBeyondTheLimitIsRefused) {
    auto nested = [](int depth) {
        std::string text = kHeader;
        for (int i = 0; i < depth; ++i) text += "<a>";
        for (int i = 0; i < depth; ++i) text += "</a>";
        return text;
    };
    XML_DOCUMENT document;
    int32_t line = 0, column = 0;
    // The innermost element here has depth kXmlMaxDepth - 1, the last one accepted, as the root
    // counts as 0.
    EXPECT_EQ(document.ParseText(nested(kXmlMaxDepth).c_str(), &line, &column), XML_OK);
    EXPECT_EQ(document.ParseText(nested(kXmlMaxDepth + 1).c_str(), &line, &column), XML_NO_MEMORY);
    EXPECT_EQ(line, 2);
    // The refused tag follows kXmlMaxDepth opening tags of three bytes, and the position is that
    // of its "<".
    EXPECT_EQ(column, kXmlMaxDepth * 3 + 1);
    // Far deeper than any stack would take when read recursively.
    EXPECT_EQ(document.ParseText(nested(200000).c_str(), &line, &column), XML_NO_MEMORY);
}

TEST(XmlReader, ParseEmptiesTheDocumentFirst) {
    XML_DOCUMENT document;
    // The user value is set before any parse so that the last check can show it outlives both of
    // them, the successful and the failed one.
    document.RootElement()->SetUserValue(7);
    ASSERT_NE(Parse(document, kHeader + "<a x=\"1\"><b/></a>"), nullptr);
    int32_t line = 0, column = 0;
    // The failure comes after the document was cleared, so the tree of the earlier parse is gone
    // and not kept as a fallback.
    EXPECT_EQ(document.ParseText(nullptr, &line, &column), XML_BAD_HEADER);
    EXPECT_EQ(document.RootElement()->ChildCount(), 0);
    EXPECT_EQ(document.RootElement()->AttributeCount(), 0);
    EXPECT_EQ(document.RootElement()->ElementName(), nullptr);
    EXPECT_EQ(document.RootElement()->UserValue(), 7);
}

TEST(XmlReader, LoadFile) {
    testsupport::TempDir dir;
    XML_DOCUMENT document;
    int32_t line = -1, column = -1;
    // A file that cannot be found has no position, so the -1 values must have become 0.
    EXPECT_EQ(document.LoadFile(dir.join("missing.xml").c_str(), &line, &column),
              XML_FILE_NOT_FOUND);
    EXPECT_EQ(line, 0);
    EXPECT_EQ(column, 0);

    std::string path = dir.join("pool.vexil");
    ASSERT_TRUE(testsupport::WriteFile(path, "\xEF\xBB\xBF" + kHeader + "<a>\r\n<b c/></a>"));
    EXPECT_EQ(document.LoadFile(path.c_str(), &line, &column), XML_EQUALS_EXPECTED);
    EXPECT_EQ(line, 3);
    EXPECT_EQ(column, 5);

    // The text ends at a NUL byte, as any text does.
    ASSERT_TRUE(testsupport::WriteFile(path, kHeader + "<a>x</a>" + std::string(1, '\0') + "junk"));
    ASSERT_EQ(document.LoadFile(path.c_str(), &line, &column), XML_OK);
    EXPECT_STREQ(document.RootElement()->ElementText(), "x");
}

TEST(XmlReader, Tokenizers) {
    const char* text = "Name-1 rest";
    const char* cursor = text;
    // Five bytes hold four characters and the terminator. "Name-1" is cut to "Name", yet the
    // cursor passes the whole name, so the next token does not start at "-1".
    char out[5];
    ReadTagNameToken(&cursor, out, sizeof out);
    EXPECT_STREQ(out, "Name");
    EXPECT_STREQ(cursor, " rest");

    // The value buffer takes three characters, so "val" is all that remains of the value, while
    // the cursor still ends up behind its closing quote.
    char name[8], value[4];
    const char* pair = "  key = \"value&#x41;\" next";
    EXPECT_EQ(ReadNameValuePair(&pair, name, sizeof name, value, sizeof value), 0);
    EXPECT_STREQ(name, "key");
    EXPECT_STREQ(value, "val");
    EXPECT_STREQ(pair, " next");
    // One input lacks the opening quote and the other the "=", the two separators without which
    // the pair is refused.
    const char* unquoted = "key=value";
    EXPECT_EQ(ReadNameValuePair(&unquoted, name, sizeof name, value, sizeof value), -1);
    const char* noEquals = "key \"v\"";
    EXPECT_EQ(ReadNameValuePair(&noEquals, name, sizeof name, value, sizeof value), -1);
}

}  // namespace

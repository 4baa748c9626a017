/*
 * Turns XML text into a document's element tree in one recursive descent. ParseText builds an
 * XmlParser over the text, and ParseDocument clears the document, reads the header and then the
 * root, which recurses into its children. The header has to come first because it settles the
 * encoding by which texts and values are decoded. The first failure passes straight up through the
 * callers, and the cursor p, left where the step stopped, is turned into a line and column. The
 * free functions reuse the same scanning and decoding outside a parse.
 */
#include <cstdlib>
#include <cstring>
#include <new>

#include "foundation/strings.h"
#include "foundation/xml/xml_char_class.h"
#include "foundation/xml/xml_codec.h"
#include "foundation/xml/xml_reader.h"

namespace {

// NUL is left out on purpose: the skipping loops have no end pointer and stop only because the
// terminator is not a blank.
bool IsBlankByte(unsigned char c) { return c >= 1 && c <= 32; }

const unsigned char* SkipBlankBytes(const unsigned char* p) {
    while (IsBlankByte(*p)) ++p;
    return p;
}

// The run of bytes of a name: a start byte, then start or name bytes.
const unsigned char* NameEnd(const unsigned char* p, uint8_t startClass, uint8_t nameClass) {
    // With no valid start byte the result is p itself, which is how the callers recognise a
    // missing name.
    if (!XmlHasClass(*p, startClass)) return p;
    ++p;
    while (XmlHasClass(*p, startClass | nameClass)) ++p;
    return p;
}

const unsigned char* TagNameEnd(const unsigned char* p) {
    return NameEnd(p, XML_CLASS_TAG_START, XML_CLASS_TAG_NAME);
}

const unsigned char* AttributeNameEnd(const unsigned char* p) {
    return NameEnd(p, XML_CLASS_ATTRIBUTE_START, XML_CLASS_ATTRIBUTE_NAME);
}

const unsigned char* ValueEnd(const unsigned char* p) {
    while (XmlHasClass(*p, XML_CLASS_VALUE)) ++p;
    return p;
}

// Decodes length raw bytes into out, which has room for length + 1 (decoding
// never lengthens a text). Most texts need no decoding at all, so the plain
// head is copied as it is found and only the rest goes through the decoder;
// the decoders keep no state between units, so starting there is the same.
void DecodeRunInto(bool utf8, const char* raw, size_t length, char* out) {
    // For the ISO form with "ab&#x41;", plain becomes 2, "ab" is copied and the decoder gets the
    // remaining 6 bytes with room for 7. The UTF8 form also stops at the first byte from 0x80 up,
    // since such a byte needs converting even where there is no reference.
    size_t plain = 0;
    if (utf8) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(raw);
        while (plain < length && bytes[plain] != '&' && bytes[plain] < 0x80) ++plain;
    } else {
        const void* amp = memchr(raw, '&', length);
        plain = amp != nullptr ? static_cast<size_t>(static_cast<const char*>(amp) - raw) : length;
    }
    memcpy(out, raw, plain);
    out[plain] = '\0';
    if (plain == length) return;
    int rest = static_cast<int>(length - plain);
    if (utf8) {
        Utf8ToCp1252(raw + plain, rest, out + plain, rest + 1, XML_DECODE_REFERENCES);
    } else {
        DecodeHexEntities(raw + plain, rest, out + plain, rest + 1, 0);
    }
}

void CopyRunBounded(const unsigned char* begin, const unsigned char* end, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return;
    size_t length = static_cast<size_t>(end - begin);
    // One byte is kept for the terminator, so "Name-1" with a capacity of 5 gives "Name".
    if (length > static_cast<size_t>(capacity - 1)) length = static_cast<size_t>(capacity - 1);
    memcpy(out, begin, length);
    out[length] = '\0';
}

}  // namespace

// One parse: the document, the text and the cursor. The cursor's position
// when a step fails is where the failure is reported.
struct XmlParser {
    XML_DOCUMENT* document;
    const unsigned char* start;
    // Scans that look ahead rely on this NUL: p[1] is read only after p[0] has matched a byte
    // other than NUL, so it lies at the terminator at the latest.
    const unsigned char* end;  // the terminating NUL
    const unsigned char* p;
    XML_NODE_POOL pool;

    void SkipBlanks() { p = SkipBlankBytes(p); }

    bool Utf8() const { return document->encoding_ == XML_ENCODING_UTF8; }

    // Decodes straight into the node's own storage, without a temporary buffer. Reserving the raw
    // length is enough because the decoded text is never longer than the raw one.
    template <class TEXT>
    XML_RESULT DecodeInto(TEXT* text, const unsigned char* begin, const unsigned char* runEnd) {
        size_t length = static_cast<size_t>(runEnd - begin);
        char* out = text->Reserve(length);
        if (out == nullptr) return XML_NO_MEMORY;
        DecodeRunInto(Utf8(), reinterpret_cast<const char*>(begin), length, out);
        return XML_OK;
    }

    XML_RESULT ParseName(XML_ELEMENT* element) {
        const unsigned char* nameEnd = TagNameEnd(p);
        if (nameEnd == p) return XML_BAD_TAG_NAME;
        XML_RESULT result = element->name_.Assign(reinterpret_cast<const char*>(p),
                                                  static_cast<size_t>(nameEnd - p));
        if (result != XML_OK) return result;
        p = nameEnd;
        return XML_OK;
    }

    XML_RESULT ParseAttribute(XML_ATTRIBUTE* attribute) {
        const unsigned char* nameBegin = p;
        const unsigned char* nameEnd = AttributeNameEnd(p);
        if (nameEnd == p) return XML_BAD_ATTRIBUTE_NAME;
        // The cursor moves past the name and its blanks before the check, so a missing "=" is
        // reported where it was expected: for "<a x/>" that is the slash, column 5.
        p = SkipBlankBytes(nameEnd);
        if (*p != '=') return XML_EQUALS_EXPECTED;
        ++p;
        XML_RESULT result = attribute->name_.Assign(reinterpret_cast<const char*>(nameBegin),
                                                    static_cast<size_t>(nameEnd - nameBegin));
        if (result != XML_OK) return result;
        SkipBlanks();
        if (*p != '"') return XML_QUOTE_EXPECTED;
        const unsigned char* valueBegin = ++p;
        // The scan also learns whether the value needs decoding at all: among
        // the value bytes only the ampersand lacks the plain-output class,
        // and the UTF8 form decodes the bytes from 0x80 up as well.
        uint8_t common = XML_CLASS_PLAIN_OUTPUT;
        // Collects the bits of all value bytes, so it stays below 0x80 exactly when no byte has
        // its top bit set. An empty value leaves common set and seen at 0, and takes the plain
        // copy below.
        unsigned char seen = 0;
        for (;; ++p) {
            const uint8_t classes = XML_CHAR_CLASS[*p];
            if ((classes & XML_CLASS_VALUE) == 0) break;
            common &= classes;
            seen |= *p;
        }
        if (*p != '"') return XML_QUOTE_EXPECTED;
        // The value ends before the quote while the cursor goes past it, so the caller next sees
        // the byte that follows the attribute.
        const unsigned char* valueEnd = p++;
        if (common != 0 && (seen < 0x80 || !Utf8())) {
            return attribute->value_.Assign(reinterpret_cast<const char*>(valueBegin),
                                            static_cast<size_t>(valueEnd - valueBegin));
        }
        return DecodeInto(&attribute->value_, valueBegin, valueEnd);
    }

    XML_RESULT ParseElementText(XML_ELEMENT* element) {
        const unsigned char* textEnd =
            static_cast<const unsigned char*>(memchr(p, '<', static_cast<size_t>(end - p)));
        // With no further "<" the text runs to the end of the input. It is stored all the same,
        // and ParseClosingTag then reports the missing tag at the end.
        if (textEnd == nullptr) textEnd = end;
        XML_RESULT result = DecodeInto(&element->text_, p, textEnd);
        if (result != XML_OK) return result;
        p = textEnd;
        return XML_OK;
    }

    XML_RESULT ParseAttributes(XML_ELEMENT* element) {
        for (;;) {
            SkipBlanks();
            // Not an error here: the cursor stays on the byte, and ParseElement decides whether it
            // ends the tag or gives XML_GT_EXPECTED.
            if (!XmlHasClass(*p, XML_CLASS_ATTRIBUTE_START)) return XML_OK;
            XML_ATTRIBUTE* attribute = new (&pool) XML_ATTRIBUTE;
            if (attribute == nullptr) return XML_NO_MEMORY;
            // Linked before it is read, so when ParseAttribute fails the attribute already belongs
            // to the element.
            element->LinkAttribute(attribute);
            XML_RESULT result = ParseAttribute(attribute);
            if (result != XML_OK) return result;
            // A further attribute needs a blank before it. In x="1"y="2" the loop ends on the y,
            // which ParseElement then rejects because it is not ">".
            if (!IsBlankByte(*p)) return XML_OK;
        }
    }

    XML_RESULT ParseClosingTag(const XML_ELEMENT* element) {
        SkipBlanks();
        if (p[0] != '<' || p[1] != '/') return XML_CLOSING_TAG_EXPECTED;
        p += 2;
        const unsigned char* nameBegin = p;
        const unsigned char* nameEnd = TagNameEnd(p);
        if (nameEnd == p) return XML_BAD_TAG_NAME;
        p = nameEnd;
        if (*p != '>') return XML_GT_EXPECTED;
        // The cursor passes the whole tag before the names are compared, so a mismatch is reported
        // just after it: "<a></b>" gives column 8.
        ++p;
        // Compared in place: the name needs no copy of its own.
        size_t length = static_cast<size_t>(nameEnd - nameBegin);
        const char* name = element->name_.Get() != nullptr ? element->name_.Get() : "";
        // The closing name holds no NUL, so equal leading bytes mean the
        // element's name is at least as long and name[length] can be read.
        if (strncmp(name, reinterpret_cast<const char*>(nameBegin), length) != 0 ||
            name[length] != '\0') {
            return XML_TAG_MISMATCH;
        }
        return XML_OK;
    }

    // The element is empty: the root was cleared with the document, and every
    // other element is new.
    XML_RESULT ParseElement(XML_ELEMENT* element, int32_t depth) {
        SkipBlanks();
        if (*p != '<') return XML_LT_EXPECTED;
        // The root has depth 0, so kXmlMaxDepth nested levels are accepted and one more is
        // refused. This bounds the recursion, and since the cursor has not moved yet, the position
        // is that of the refused "<".
        if (depth >= kXmlMaxDepth) return XML_NO_MEMORY;
        ++p;
        XML_RESULT result = ParseName(element);
        if (result != XML_OK) return result;
        result = ParseAttributes(element);
        if (result != XML_OK) return result;
        if (p[0] == '/' && p[1] == '>') {
            p += 2;
            return XML_OK;
        }
        if (*p != '>') return XML_GT_EXPECTED;
        ++p;
        SkipBlanks();
        // Text is taken only here, ahead of the first child. Text after a child ends the loop
        // below and fails in ParseClosingTag.
        if (*p != '<') {
            result = ParseElementText(element);
            if (result != XML_OK) return result;
        }
        SkipBlanks();
        // Anything but "</" counts as a child, so a comment or CDATA section enters ParseElement
        // and fails there as a bad tag name.
        while (p[0] == '<' && p[1] != '/') {
            XML_ELEMENT* child = new (&pool) XML_ELEMENT;
            if (child == nullptr) return XML_NO_MEMORY;
            element->LinkChild(child);
            result = ParseElement(child, depth + 1);
            if (result != XML_OK) return result;
            SkipBlanks();
        }
        return ParseClosingTag(element);
    }

    XML_RESULT ParseHeader() {
        SkipBlanks();
        if (strncmp(reinterpret_cast<const char*>(p), "<?xml ", 6) != 0) return XML_BAD_HEADER;
        p += 6;
        SkipBlanks();
        while (XmlHasClass(*p, XML_CLASS_ATTRIBUTE_START)) {
            // A local attribute that is never linked into the tree; it only lends its name and
            // value to the checks below.
            XML_ATTRIBUTE pseudo;
            XML_RESULT result = ParseAttribute(&pseudo);
            if (result != XML_OK) return result;
            if (pseudo.CompareAttributeName("version") == 0) {
                CopyBounded(document->version_, pseudo.value_.Get(), sizeof document->version_);
            } else if (pseudo.CompareAttributeName("encoding") == 0) {
                // Takes effect at once, so any later header value is already decoded by the new
                // encoding.
                document->encoding_ = EncodingFromName(pseudo.value_.Get());
            }
            if (!IsBlankByte(*p)) break;
            SkipBlanks();
        }
        // Whatever stands between the last attribute read and "?>" is passed over unread, such as
        // the 42 in version="1.0" 42?>.
        const char* close = strstr(reinterpret_cast<const char*>(p), "?>");
        if (close == nullptr) {
            // An unclosed header is reported at the start of the text, not where the attributes
            // ended.
            p = start;
            return XML_BAD_HEADER;
        }
        p = reinterpret_cast<const unsigned char*>(close) + 2;
        return XML_OK;
    }

    XML_RESULT ParseDocument() {
        document->ClearDocument();
        // A document may be parsed into repeatedly, so the encoding of the previous text must not
        // carry over to a header that names none.
        document->encoding_ = XML_ENCODING_ISO;
        // The byte order mark is only skipped; it does not select the UTF8 form.
        if (end - p >= 3 && p[0] == 0xEF && p[1] == 0xBB && p[2] == 0xBF) p += 3;
        XML_RESULT result = ParseHeader();
        if (result != XML_OK) return result;
        if (document->root_ == nullptr) return XML_NO_MEMORY;
        SkipBlanks();
        result = ParseElement(document->root_, 0);
        if (result != XML_OK) return result;
        SkipBlanks();
        return *p != '\0' ? XML_TRAILING_TEXT : XML_OK;
    }

    void Position(int32_t* line, int32_t* column) const {
        int32_t lines = 1;
        const unsigned char* lineStart = start;
        for (const unsigned char* q = start; q < p; ++q) {
            if (*q == '\n') {
                ++lines;
                lineStart = q + 1;
            }
        }
        if (line != nullptr) *line = lines;
        if (column != nullptr) *column = static_cast<int32_t>(p - lineStart) + 1;
    }
};

int32_t EncodingFromName(const char* name) {
    if (name == nullptr) return XML_ENCODING_ISO;
    if (CompareNoCase(name, "UTF8") == 0 || CompareNoCase(name, "UTF-8") == 0) {
        return XML_ENCODING_UTF8;
    }
    return XML_ENCODING_ISO;
}

XML_RESULT DecodeText(const XML_DOCUMENT* document, const char* raw, int length, char** text) {
    *text = nullptr;
    // A negative length would turn into a huge size_t, so it is treated as 0 and still gets one
    // byte for the terminator.
    size_t size = length > 0 ? static_cast<size_t>(length) : 0;
    char* decoded = static_cast<char*>(malloc(size + 1));
    if (decoded == nullptr) return XML_NO_MEMORY;
    DecodeRunInto(document->Encoding() == XML_ENCODING_UTF8, raw, size, decoded);
    *text = decoded;
    return XML_OK;
}

void ReadTagNameToken(const char** cursor, char* out, int capacity) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(*cursor);
    const unsigned char* nameEnd = TagNameEnd(p);
    CopyRunBounded(p, nameEnd, out, capacity);
    *cursor = reinterpret_cast<const char*>(nameEnd);
}

// The cursor is written back only on success, so after -1 the caller can try again from the same
// place. The name buffer may already have been filled by then.
int ReadNameValuePair(const char** cursor, char* name, int nameCapacity, char* value,
                      int valueCapacity) {
    const unsigned char* p = SkipBlankBytes(reinterpret_cast<const unsigned char*>(*cursor));
    const unsigned char* nameEnd = AttributeNameEnd(p);
    CopyRunBounded(p, nameEnd, name, nameCapacity);
    p = SkipBlankBytes(nameEnd);
    if (*p != '=') return -1;
    p = SkipBlankBytes(p + 1);
    if (*p != '"') return -1;
    const unsigned char* valueBegin = ++p;
    p = ValueEnd(p);
    if (*p != '"') return -1;
    CopyRunBounded(valueBegin, p, value, valueCapacity);
    *cursor = reinterpret_cast<const char*>(p + 1);
    return 0;
}

XML_RESULT XML_DOCUMENT::ParseText(const char* text, int32_t* line, int32_t* column) {
    if (line != nullptr) *line = 0;
    if (column != nullptr) *column = 0;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(text != nullptr ? text : "");
    XmlParser parser{this, bytes, bytes + strlen(reinterpret_cast<const char*>(bytes)), bytes, {}};
    XML_RESULT result = parser.ParseDocument();
    if (result != XML_OK) parser.Position(line, column);
    return result;
}

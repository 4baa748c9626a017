/*
 * Turns an element tree into XML bytes, in the caller's memory or in a file. XmlWriter walks the
 * tree depth first and hands its pieces to a sink, BufferSink or FileSink, so both outputs share
 * one layout; XML_TRY ends the walk at the first piece that fails. Texts and values pass through
 * Escaped on the way. FileSink holds bytes back until Flush, so the functions that use one must
 * flush it as their last step on success. SaveFile writes to a temporary file and replaces the
 * target only once that file is complete and closed.
 */
#include <cstdlib>
#include <cstring>

#include "foundation/strings.h"
#include "foundation/xml/xml_codec.h"
#include "foundation/xml/xml_file.h"
#include "foundation/xml/xml_writer.h"

namespace {

const char kHeaderFormat[] = "<?xml version=\"1.0\" encoding=\"%s\"?>\r\n";
constexpr int kBlockPiece = 80;

// Output into the caller's bounded buffer; references in upper-case digits.
struct BufferSink {
    static constexpr bool kUpperHex = true;
    XML_TEXT_BUFFER* buffer;

    XML_RESULT Text(const char* text, int length) {
        return AppendTextLength(buffer, text, length) == 0 ? XML_OK : XML_BUFFER_FULL;
    }
    XML_RESULT Text(const char* text) { return Text(text, static_cast<int>(strlen(text))); }
    XML_RESULT Char(char c) { return AppendChar(buffer, c) == 0 ? XML_OK : XML_BUFFER_FULL; }
    XML_RESULT Repeat(char c, int count) {
        return AppendRepeated(buffer, c, count) == 0 ? XML_OK : XML_BUFFER_FULL;
    }
};

// Output into a file through a block of its own, so that the many small
// pieces of a document cost few calls; references in lower-case digits.
struct FileSink {
    // Matters for UTF-8 documents only; Escaped asks for upper-case digits in the ISO form
    // whatever the sink.
    static constexpr bool kUpperHex = false;
    static constexpr int kBlock = 16384;
    FILE* file;
    int used = 0;
    char block[kBlock];

    explicit FileSink(FILE* f) : file(f) {}

    // The block counts as empty even if the write fails, so its bytes are not tried again. With
    // nothing held, fwrite answers 0, which equals n and passes as success. The sink has no
    // destructor that would do this: bytes not flushed are lost.
    XML_RESULT Flush() {
        size_t n = static_cast<size_t>(used);
        used = 0;
        return fwrite(block, 1, n, file) == n ? XML_OK : XML_WRITE_FAILED;
    }
    XML_RESULT Text(const char* text, int length) {
        while (length > 0) {
            // A full block goes out only when more text is waiting. From an empty block, 20000
            // bytes copy 16384, flush, and leave 3616 held for the next call or the final Flush.
            if (used == kBlock) {
                XML_RESULT result = Flush();
                if (result != XML_OK) return result;
            }
            int piece = kBlock - used < length ? kBlock - used : length;
            memcpy(block + used, text, static_cast<size_t>(piece));
            used += piece;
            text += piece;
            length -= piece;
        }
        return XML_OK;
    }
    XML_RESULT Text(const char* text) { return Text(text, static_cast<int>(strlen(text))); }
    XML_RESULT Char(char c) { return Text(&c, 1); }
    XML_RESULT Repeat(char c, int count) {
        for (; count > 0; --count) {
            XML_RESULT result = Text(&c, 1);
            if (result != XML_OK) return result;
        }
        return XML_OK;
    }
};

// Returns from the function it is used in when the expression fails. The do-while makes it a
// single statement, so it can follow an if without braces, as in WriteDocumentToFile.
#define XML_TRY(expression)                        \
    do {                                           \
        XML_RESULT xml_try_result = (expression);  \
        if (xml_try_result != XML_OK) return xml_try_result; \
    } while (0)

// Keeps references to the sink and the document, which must both outlive it, and owns the scratch
// memory work_. Copying is deleted because two copies would free the same block.
template <class Sink>
class XmlWriter {
public:
    XmlWriter(Sink& sink, const XML_DOCUMENT* document) : sink_(sink), document_(document) {}
    ~XmlWriter() { free(work_); }
    XmlWriter(const XmlWriter&) = delete;
    XmlWriter& operator=(const XmlWriter&) = delete;

    XML_RESULT Header() {
        char name[20];
        EncodingName(document_->Encoding(), name, sizeof name);
        // The longer encoding name gives a header of 46 bytes, so 80 leave room to spare.
        char header[80];
        FormatBounded(header, sizeof header, kHeaderFormat, name);
        return sink_.Text(header);
    }

    XML_RESULT Attribute(const XML_ATTRIBUTE* attribute) {
        const char* name = attribute->AttributeName();
        // An attribute with a blank name is left out without an error. Element has already written
        // the blank before it, which then stays in the tag.
        if (IsBlank(name)) return XML_OK;
        XML_TRY(sink_.Text(name));
        XML_TRY(sink_.Text("=\"", 2));
        const char* value = attribute->AttributeValue();
        // A null value is written as an empty one, v="". Leading blanks can stay raw, since a
        // value is read from its quote on.
        XML_TRY(Escaped(value != nullptr ? value : "", -1, false));
        return sink_.Char('"');
    }

    // The depth sets the indentation alone and may start at a value the caller chooses, while
    // nesting counts from the starting element and guards the recursion. An element with a blank
    // name is skipped with its whole subtree, before the nesting is looked at.
    XML_RESULT Element(const XML_ELEMENT* element, int32_t depth, int32_t nesting) {
        const char* name = element->ElementName();
        if (IsBlank(name)) return XML_OK;
        if (nesting >= kXmlMaxDepth) return XML_NO_MEMORY;
        char indent = document_->Indent();
        XML_TRY(sink_.Repeat(indent, depth));
        XML_TRY(sink_.Char('<'));
        XML_TRY(sink_.Text(name));
        for (const XML_ATTRIBUTE* a = element->FirstAttribute(); a != nullptr; a = a->NextAttribute()) {
            XML_TRY(sink_.Char(' '));
            XML_TRY(Attribute(a));
        }
        // Empty, not blank: a text of blanks or line breaks is data too.
        const char* text = element->ElementText();
        bool hasText = text != nullptr && text[0] != '\0';
        if (element->FirstChild() == nullptr) {
            if (!hasText) return sink_.Text("/>\r\n", 4);
            XML_TRY(sink_.Char('>'));
            // Plain text stands directly between the tags, because a line break added before the
            // closing tag would be read back as part of the text.
            XML_TRY(Body(element, depth));
            return CloseTag(name);
        }
        XML_TRY(sink_.Text(">\r\n", 3));
        if (hasText) {
            // Next to children the text gets a line of its own, indented like them.
            XML_TRY(sink_.Repeat(indent, depth + 1));
            XML_TRY(Body(element, depth + 1));
            XML_TRY(sink_.Text("\r\n", 2));
        }
        for (const XML_ELEMENT* c = element->FirstChild(); c != nullptr; c = c->NextSibling()) {
            XML_TRY(Element(c, depth + 1, nesting + 1));
        }
        XML_TRY(sink_.Repeat(indent, depth));
        return CloseTag(name);
    }

private:
    XML_RESULT CloseTag(const char* name) {
        XML_TRY(sink_.Text("</", 2));
        XML_TRY(sink_.Text(name));
        return sink_.Text(">\r\n", 3);
    }

    // The reader skips blanks before an element's text, so the text's own
    // leading blanks go out as references.
    XML_RESULT Body(const XML_ELEMENT* element, int32_t depth) {
        const char* text = element->ElementText();
        // Element calls this only for a text that is not empty, so the text is not null here.
        if (element->TextMode() != XML_TEXT_BLOCK) return Escaped(text, -1, true);
        return Block(text, depth);
    }

    // Lines of 80 bytes, each on a line of its own at the element's depth.
    // The pieces are escaped all the same: a raw "<" or "&" would corrupt the
    // document or change on reading.
    XML_RESULT Block(const char* text, int32_t depth) {
        char indent = document_->Indent();
        int length = static_cast<int>(strlen(text));
        // A text of 87 bytes gives lines of 80 and 7. The cut counts bytes before escaping, so a
        // line with references comes out longer.
        for (int done = 0; done < length; done += kBlockPiece) {
            XML_TRY(sink_.Text("\r\n", 2));
            XML_TRY(sink_.Repeat(indent, depth));
            int piece = length - done < kBlockPiece ? length - done : kBlockPiece;
            // Only the first piece starts the element's text, so only there do leading blanks have
            // to become references.
            XML_TRY(Escaped(text + done, piece, done == 0));
        }
        // Puts the closing tag on a line of its own, under the opening one.
        XML_TRY(sink_.Text("\r\n", 2));
        return sink_.Repeat(indent, depth);
    }

    // A negative length means up to the terminator; Block passes real lengths because its pieces
    // end in the middle of the text.
    XML_RESULT Escaped(const char* text, int length, bool leadingBlanks) {
        if (length < 0) length = static_cast<int>(strlen(text));
        if (length == 0) return XML_OK;
        // Room for the worst case, in which each byte grows to its longest escaped form, plus one
        // byte.
        int needed = length * kXmlEscapeMaxPerByte + 1;
        if (needed > workCapacity_) {
            char* grown = static_cast<char*>(realloc(work_, static_cast<size_t>(needed)));
            // A failed realloc leaves the old block valid and still in work_, where the destructor
            // frees it.
            if (grown == nullptr) return XML_NO_MEMORY;
            work_ = grown;
            workCapacity_ = needed;
        }
        bool utf8 = document_->Encoding() == XML_ENCODING_UTF8;
        // Digits are lower case in one case only: a UTF-8 document going to a file.
        XML_ESCAPE_FORM form{utf8, true, !utf8 || Sink::kUpperHex, leadingBlanks};
        int n = EscapeXmlText(text, length, work_, workCapacity_, form);
        return sink_.Text(work_, n);
    }

    Sink& sink_;
    const XML_DOCUMENT* document_;
    char* work_ = nullptr;
    int workCapacity_ = 0;
};

XML_RESULT WriteDocumentToFile(const XML_DOCUMENT* document, FILE* file) {
    FileSink sink(file);
    XmlWriter<FileSink> writer(sink, document);
    XML_TRY(writer.Header());
    if (document->RootElement() != nullptr) XML_TRY(writer.Element(document->RootElement(), 0, 0));
    // Two steps in this order: the sink's block goes to the stream, then the stream's own buffer
    // to the system. An error such as a full disk may show only in the second.
    XML_TRY(sink.Flush());
    return fflush(file) == 0 ? XML_OK : XML_WRITE_FAILED;
}

}  // namespace

void EncodingName(int32_t encoding, char* out, int capacity) {
    CopyBounded(out, encoding == XML_ENCODING_UTF8 ? "UTF8" : "ISO-8859-15", capacity);
}

// Flushes the sink but not the stream, which stays open and belongs to the caller.
XML_RESULT WriteElement(const XML_ELEMENT* element, const XML_DOCUMENT* document, FILE* file,
                        int32_t depth) {
    FileSink sink(file);
    XmlWriter<FileSink> writer(sink, document);
    XML_TRY(writer.Element(element, depth, 0));
    return sink.Flush();
}

XML_RESULT WriteElementToBuffer(const XML_ELEMENT* element, const XML_DOCUMENT* document,
                                XML_TEXT_BUFFER* buffer, int32_t depth) {
    BufferSink sink{buffer};
    XmlWriter<BufferSink> writer(sink, document);
    return writer.Element(element, depth, 0);
}

XML_RESULT WriteAttribute(const XML_ATTRIBUTE* attribute, const XML_DOCUMENT* document, FILE* file) {
    FileSink sink(file);
    XmlWriter<FileSink> writer(sink, document);
    XML_TRY(writer.Attribute(attribute));
    return sink.Flush();
}

XML_RESULT WriteAttributeToBuffer(const XML_ATTRIBUTE* attribute, const XML_DOCUMENT* document,
                                  XML_TEXT_BUFFER* buffer) {
    BufferSink sink{buffer};
    XmlWriter<BufferSink> writer(sink, document);
    return writer.Attribute(attribute);
}

// When the buffer is too small, it keeps the terminated output up to the last append that fitted.
// A document without a root gives the header alone.
XML_RESULT XML_DOCUMENT::SaveToBuffer(char* buffer, int32_t capacity) const {
    XML_TEXT_BUFFER text;
    InitTextBuffer(&text, buffer, capacity);
    BufferSink sink{&text};
    XmlWriter<BufferSink> writer(sink, this);
    XML_TRY(writer.Header());
    if (root_ == nullptr) return XML_OK;
    return writer.Element(root_, 0, 0);
}

XML_RESULT XML_DOCUMENT::SaveFile(const char* path) const {
    char tempPath[1024];
    XML_RESULT result = XML_OK;
    FILE* file = CreateXmlTempFile(path, tempPath, sizeof tempPath, &result);
    if (file == nullptr) return result;
    result = WriteDocumentToFile(this, file);
    // The file is closed whatever the write gave, since Windows does not normally let an open file
    // be replaced or removed. A failed close can mean lost bytes and so counts as a failed write,
    // but it does not hide an earlier error.
    if (fclose(file) != 0 && result == XML_OK) result = XML_WRITE_FAILED;
    if (result == XML_OK) result = ReplaceXmlFile(tempPath, path);
    // Reached after a failed write, close or replacement, so the temporary file does not stay
    // behind.
    if (result != XML_OK) RemoveXmlTempFile(tempPath);
    return result;
}

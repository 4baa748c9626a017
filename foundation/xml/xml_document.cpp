/*
 * Manages the lifetime of a document's root element and loads a document from disk. LoadFile
 * empties the tree, reads the whole file into one terminated heap buffer and hands that to
 * ParseText. The root is owned here, so destroying the document or replacing its root deletes the
 * old one with its whole subtree.
 */
#include <cstdlib>
#include <memory>
#include <new>

#include "foundation/xml/xml_document.h"
#include "foundation/xml/xml_file.h"

XML_DOCUMENT::XML_DOCUMENT() : root_(new (std::nothrow) XML_ELEMENT) {}

XML_DOCUMENT::~XML_DOCUMENT() {
    ClearDocument();
    delete root_;
}

void XML_DOCUMENT::ClearDocument() {
    if (root_ != nullptr) root_->ClearElement();
}

void XML_DOCUMENT::ReplaceRoot(XML_ELEMENT* element) {
    if (element == root_) return;
    // Detached first: the new root may still sit inside the old one.
    if (element != nullptr) element->Detach();
    delete root_;
    root_ = element;
}

namespace {

struct FileCloser {
    void operator()(FILE* f) const { fclose(f); }
};

struct FreeDeleter {
    void operator()(char* p) const { free(p); }
};

}  // namespace

XML_RESULT XML_DOCUMENT::LoadFile(const char* path, int32_t* line, int32_t* column) {
    if (line != nullptr) *line = 0;
    if (column != nullptr) *column = 0;
    // Comes before the open, so the earlier tree is gone even when the file can't be read.
    ClearDocument();
    XML_RESULT result = XML_OK;
    std::unique_ptr<FILE, FileCloser> file(OpenXmlFileForReading(path, &result));
    if (!file) return result;
    if (fseek(file.get(), 0, SEEK_END) != 0) return XML_READ_FAILED;
    long size = ftell(file.get());
    if (size < 0 || fseek(file.get(), 0, SEEK_SET) != 0) return XML_READ_FAILED;
    // The extra byte holds the terminator, and an empty file still asks for 1 byte.
    std::unique_ptr<char, FreeDeleter> text(static_cast<char*>(malloc(static_cast<size_t>(size) + 1)));
    if (!text) return XML_NO_MEMORY;
    if (fread(text.get(), 1, static_cast<size_t>(size), file.get()) != static_cast<size_t>(size)) {
        return XML_READ_FAILED;
    }
    text.get()[size] = '\0';
    file.reset();
    return ParseText(text.get(), line, column);
}

/*
 * Turns delimited text into child elements and joins child elements back into delimited text. The
 * readers split with NextToken and add a child for each token or row, stopping at the first error.
 * The writers walk the children in order, skip those with another name, and append through a
 * shared pair of end pointer and remaining room, so that output which does not fit is cut but
 * stays terminated.
 */
#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/strings.h"
#include "foundation/xml/xml_lists.h"

namespace {

struct FreeDeleter {
    void operator()(char* p) const { free(p); }
};

// The value a list or table takes from a child: its text, or one attribute.
const char* ValueOf(const XML_ELEMENT* child, const char* attributeName) {
    if (IsBlank(attributeName)) return child->ElementText();
    const XML_ATTRIBUTE* a = child->FindAttribute(attributeName);
    return a != nullptr ? a->AttributeValue() : "";
}

// Appends at *end within the room left (terminator included); moves the end.
void AppendAtEnd(char** end, int* room, const char* text) {
    // room counts the terminator, so a room of 1 means the buffer is full.
    if (*room <= 1 || text == nullptr) return;
    CopyBounded(*end, text, *room);
    // Measures what was really copied, not the length of text, because the copy may have been cut
    // to the room left.
    int written = static_cast<int>(strlen(*end));
    *end += written;
    *room -= written;
}

void AppendCharAtEnd(char** end, int* room, char c) {
    if (*room <= 1) return;
    (*end)[0] = c;
    (*end)[1] = '\0';
    ++*end;
    --*room;
}

}  // namespace

XML_RESULT ChildrenFromList(XML_ELEMENT* element, const char* childName, const char* attributeName,
                            const char* list, char delimiter) {
    char token[5000];
    bool intoText = IsBlank(attributeName) != 0;
    const char* cursor = list;
    while (NextToken(&cursor, delimiter, token, sizeof token)) {
        XML_ELEMENT* child = nullptr;
        XML_RESULT result = element->AddChild(childName, &child);
        if (result != XML_OK) return result;
        result = intoText ? child->SetText(token) : child->AddAttributeWithValue(attributeName, token);
        if (result != XML_OK) return result;
    }
    return XML_OK;
}

XML_RESULT ListFromChildren(const XML_ELEMENT* element, const char* childName,
                            const char* attributeName, char* out, int capacity, char separator) {
    // Without room for even a terminator nothing is written, and the call still reports XML_OK.
    if (out == nullptr || capacity < 1) return XML_OK;
    out[0] = '\0';
    char* end = out;
    int room = capacity;
    bool first = true;
    for (const XML_ELEMENT* c = element->FirstChild(); c != nullptr; c = c->NextSibling()) {
        if (c->CompareElementName(childName) != 0) continue;
        // The separator depends on the flag and not on the output so far, so an empty first value
        // still gets one: "" and "b" join to ",b".
        if (!first) AppendCharAtEnd(&end, &room, separator);
        first = false;
        AppendAtEnd(&end, &room, ValueOf(c, attributeName));
    }
    return XML_OK;
}

XML_RESULT ChildrenFromTable(XML_ELEMENT* element, const char* table, char fieldSeparator,
                             char rowSeparator, const char* childName, const char* nameList) {
    constexpr int kRowCapacity = 10000;
    // The row buffer is on the heap to keep 10000 bytes off the stack; the deleter frees it on the
    // early returns too.
    std::unique_ptr<char, FreeDeleter> row(static_cast<char*>(malloc(kRowCapacity)));
    if (!row) return XML_NO_MEMORY;
    char field[1000];
    char name[100];
    const char* rows = table;
    while (NextToken(&rows, rowSeparator, row.get(), kRowCapacity)) {
        XML_ELEMENT* child = nullptr;
        XML_RESULT result = element->AddChild(childName, &child);
        if (result != XML_OK) return result;
        const char* fields = row.get();
        const char* names = nameList;
        // Fields and names advance in step and the shorter list ends the row. With the names
        // "Source\tDest", the row "a\tb\textra" gives two attributes and drops "extra", while the
        // row "c" gets only Source.
        while (NextToken(&fields, fieldSeparator, field, sizeof field) &&
               NextToken(&names, fieldSeparator, name, sizeof name)) {
            result = child->AddAttributeWithValue(name, field);
            if (result != XML_OK) return result;
        }
    }
    return XML_OK;
}

XML_RESULT TableFromChildren(const XML_ELEMENT* element, char* out, int capacity,
                             char fieldSeparator, char rowSeparator, const char* childName,
                             const char* nameList) {
    if (out == nullptr || capacity < 1) return XML_OK;
    out[0] = '\0';
    char* end = out;
    int room = capacity;
    char name[100];
    for (const XML_ELEMENT* c = element->FirstChild(); c != nullptr; c = c->NextSibling()) {
        if (c->CompareElementName(childName) != 0) continue;
        if (end != out) AppendCharAtEnd(&end, &room, rowSeparator);
        const char* names = nameList;
        bool firstField = true;
        while (NextToken(&names, fieldSeparator, name, sizeof name)) {
            if (!firstField) AppendCharAtEnd(&end, &room, fieldSeparator);
            firstField = false;
            const XML_ATTRIBUTE* a = c->FindAttribute(name);
            // A missing attribute becomes an empty field and its separator is still written, so
            // later columns keep their place: a row with only Source=c gives "c\t".
            AppendAtEnd(&end, &room, a != nullptr ? a->AttributeValue() : "");
        }
    }
    return XML_OK;
}

/*
 * Gathers one or more attributes of an element's children into a single newly allocated text. Both
 * readers follow the same path: clear *result, join into a large work buffer through the XML list
 * helpers, then let KeepCopy duplicate just the text that was joined. Because *result is cleared
 * first, it is null after any failure that follows.
 */
#include "engine/list_attribute.h"

#include <cstdlib>

#include "foundation/strings.h"
#include "foundation/xml/xml_lists.h"

namespace {

struct WORK_BUFFER {
    // The buffer lives on the heap, 50000 bytes at a time, and the destructor frees it on each
    // return path. The callers must test text for null before use.
    char* text = static_cast<char*>(malloc(kListAttributeCapacity));
    ~WORK_BUFFER() { free(text); }
};

int KeepCopy(const char* joined, char** result) {
    *result = DuplicateString(joined);
    return *result != nullptr ? 0 : XML_NO_MEMORY;
}

}  // namespace

int ReadListAttribute(const XML_ELEMENT* list, const char* itemName, const char* attributeName,
                      char separator, char** result) {
    if (result == nullptr) return -1;
    *result = nullptr;
    WORK_BUFFER work;
    if (work.text == nullptr) return XML_NO_MEMORY;
    // A missing list still gives a heap text, an empty one, so the caller releases it like any
    // other result.
    if (list == nullptr) return KeepCopy("", result);
    int answer = ListFromChildren(list, itemName, attributeName, work.text,
                                  kListAttributeCapacity, separator);
    return answer < 0 ? answer : KeepCopy(work.text, result);
}

int ReadTableAttribute(const XML_ELEMENT* list, char columnSeparator, char rowSeparator,
                       const char* itemName, const char* columnNames, char** result) {
    if (result == nullptr) return -1;
    *result = nullptr;
    WORK_BUFFER work;
    if (work.text == nullptr) return XML_NO_MEMORY;
    if (list == nullptr) return KeepCopy("", result);
    // A negative answer is passed on unchanged and the partly filled buffer is dropped.
    int answer = TableFromChildren(list, work.text, kListAttributeCapacity, columnSeparator,
                                   rowSeparator, itemName, columnNames);
    return answer < 0 ? answer : KeepCopy(work.text, result);
}

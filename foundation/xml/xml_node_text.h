// A text owned by an XML node: none, or a NUL-terminated copy that lives
// inside the node when it is short and on the heap otherwise. Parsing a file
// makes millions of short names and values; keeping them inline saves one
// allocation and one free for each of them, and keeping the holder small
// saves the memory a big file's nodes have to be given.
//
// The holder is CAPACITY bytes and nothing else. Its last byte says what the
// rest holds: 0, an inline text (so a text of CAPACITY - 1 bytes ends on it);
// kNodeTextHeap, the address of a heap copy at the start; kNodeTextNone, no
// text at all.
#pragma once

#include <cstddef>
#include <cstring>

#include "foundation/xml/xml_result.h"

enum : char { kNodeTextInline = 0, kNodeTextHeap = 1, kNodeTextNone = 2 };

// The shared work behind XML_NODE_TEXT, kept out of the template so that each
// size does not get its own copy. storage is the holder, capacity its size.
inline char* HeapNodeText(const char* storage) {
    char* text;
    memcpy(&text, storage, sizeof text);
    return text;
}
void ReleaseNodeText(char* storage, size_t capacity);
// Storage for length bytes and a terminator, which the caller then fills. The
// old text is released only once the new storage exists, so a failure (null)
// leaves it untouched. The old text must not be read after success.
char* ReserveNodeText(char* storage, size_t capacity, size_t length);
// The text := a copy of length bytes at source, which may lie within the old
// text. Answers 0, or XML_NO_MEMORY leaving the old text as it was.
XML_RESULT AssignNodeText(char* storage, size_t capacity, const char* source, size_t length);
// As AssignNodeText for a NUL-terminated source; a null source leaves no text.
XML_RESULT AssignNodeTextZ(char* storage, size_t capacity, const char* source);

template <size_t CAPACITY>
class XML_NODE_TEXT {
    static_assert(CAPACITY > sizeof(char*), "room for a heap address and the mark");

public:
    XML_NODE_TEXT() { storage_[kMark] = kNodeTextNone; }
    ~XML_NODE_TEXT() { Release(); }
    // The text may live inside this object, so it can be neither copied nor
    // moved; clones copy the text through Assign.
    XML_NODE_TEXT(const XML_NODE_TEXT&) = delete;
    XML_NODE_TEXT& operator=(const XML_NODE_TEXT&) = delete;

    const char* Get() const {
        if (storage_[kMark] == kNodeTextInline) return storage_;
        return storage_[kMark] == kNodeTextHeap ? HeapNodeText(storage_) : nullptr;
    }
    void Release() {
        if (storage_[kMark] != kNodeTextNone) ReleaseNodeText(storage_, CAPACITY);
    }
    XML_RESULT Assign(const char* source) { return AssignNodeTextZ(storage_, CAPACITY, source); }
    // The reader fills fresh nodes with short texts: that case stays inline.
    XML_RESULT Assign(const char* source, size_t length) {
        if (storage_[kMark] == kNodeTextNone && length < CAPACITY) {
            memcpy(storage_, source, length);
            storage_[length] = '\0';
            storage_[kMark] = kNodeTextInline;
            return XML_OK;
        }
        return AssignNodeText(storage_, CAPACITY, source, length);
    }
    char* Reserve(size_t length) {
        if (storage_[kMark] == kNodeTextNone && length < CAPACITY) {
            storage_[kMark] = kNodeTextInline;
            return storage_;
        }
        return ReserveNodeText(storage_, CAPACITY, length);
    }

private:
    static constexpr size_t kMark = CAPACITY - 1;
    char storage_[CAPACITY];
};

// A text owned by an XML node: a null pointer, or a NUL-terminated copy that
// lives inside the node when it is short and on the heap otherwise. Parsing a
// file makes millions of short names and values; keeping them inline saves
// one allocation and one free for each of them.
#pragma once

#include <cstddef>

#include "foundation/xml/xml_result.h"

// The shared work behind XML_NODE_TEXT, kept out of the template so that each
// size does not get its own copy. *text is either null, inlineBuffer or a heap
// block; only a heap block is ever freed.
void ReleaseNodeText(char** text, const char* inlineBuffer);
// Storage for length bytes and a terminator, which the caller then fills. The
// old text is released only once the new storage exists, so a failure (null)
// leaves it untouched. The old text must not be read after success.
char* ReserveNodeText(char** text, char* inlineBuffer, size_t capacity, size_t length);
// *text := a copy of length bytes at source, which may lie within the old
// text. Answers 0, or XML_NO_MEMORY leaving the old text as it was.
XML_RESULT AssignNodeText(char** text, char* inlineBuffer, size_t capacity, const char* source,
                          size_t length);
// As AssignNodeText for a NUL-terminated source; a null source makes it null.
XML_RESULT AssignNodeTextZ(char** text, char* inlineBuffer, size_t capacity, const char* source);

template <size_t INLINE_CAPACITY>
class XML_NODE_TEXT {
public:
    XML_NODE_TEXT() = default;
    ~XML_NODE_TEXT() { Release(); }
    // The pointer may point into this object, so it can be neither copied nor
    // moved; clones copy the text through Assign.
    XML_NODE_TEXT(const XML_NODE_TEXT&) = delete;
    XML_NODE_TEXT& operator=(const XML_NODE_TEXT&) = delete;

    const char* Get() const { return text_; }
    void Release() { ReleaseNodeText(&text_, inline_); }
    XML_RESULT Assign(const char* source) {
        return AssignNodeTextZ(&text_, inline_, INLINE_CAPACITY, source);
    }
    XML_RESULT Assign(const char* source, size_t length) {
        return AssignNodeText(&text_, inline_, INLINE_CAPACITY, source, length);
    }
    char* Reserve(size_t length) {
        return ReserveNodeText(&text_, inline_, INLINE_CAPACITY, length);
    }

private:
    char* text_ = nullptr;
    char inline_[INLINE_CAPACITY];
};

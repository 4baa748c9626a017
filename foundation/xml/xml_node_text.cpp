/*
 * Stores, replaces and releases a node's text, with no state beyond the holder's own bytes.
 * Storing a new text means asking OwnedBlock for the block to free, which can be answered only
 * while the old mark and address are still in place. The functions need a holder whose mark is
 * already set, since a stray mark byte could send a meaningless address to free.
 */
#include <cstdlib>
#include <cstring>

#include "foundation/xml/xml_node_text.h"

namespace {

// The heap copy the holder owns, or null when it owns none.
char* OwnedBlock(const char* storage, size_t capacity) {
    return storage[capacity - 1] == kNodeTextHeap ? HeapNodeText(storage) : nullptr;
}

void HoldBlock(char* storage, size_t capacity, char* block) {
    memcpy(storage, &block, sizeof block);
    storage[capacity - 1] = kNodeTextHeap;
}

}  // namespace

void ReleaseNodeText(char* storage, size_t capacity) {
    free(OwnedBlock(storage, capacity));
    storage[capacity - 1] = kNodeTextNone;
}

char* ReserveNodeText(char* storage, size_t capacity, size_t length) {
    if (length < capacity) {
        free(OwnedBlock(storage, capacity));
        storage[capacity - 1] = kNodeTextInline;
        return storage;
    }
    char* block = static_cast<char*>(malloc(length + 1));
    if (block == nullptr) return nullptr;
    // This must come before HoldBlock, which overwrites the address that OwnedBlock reads.
    free(OwnedBlock(storage, capacity));
    HoldBlock(storage, capacity, block);
    return block;
}

XML_RESULT AssignNodeText(char* storage, size_t capacity, const char* source, size_t length) {
    char* old = OwnedBlock(storage, capacity);
    if (length < capacity) {
        // Copied before the old text goes: the source may be part of it, and
        // the copy overwrites the old block's address.
        memmove(storage, source, length);
        storage[length] = '\0';
        // At length capacity - 1 this repeats the terminator; for a shorter text it replaces the
        // old mark.
        storage[capacity - 1] = kNodeTextInline;
        free(old);
        return XML_OK;
    }
    char* block = static_cast<char*>(malloc(length + 1));
    if (block == nullptr) return XML_NO_MEMORY;
    memcpy(block, source, length);
    block[length] = '\0';
    free(old);
    HoldBlock(storage, capacity, block);
    return XML_OK;
}

XML_RESULT AssignNodeTextZ(char* storage, size_t capacity, const char* source) {
    if (source == nullptr) {
        ReleaseNodeText(storage, capacity);
        return XML_OK;
    }
    return AssignNodeText(storage, capacity, source, strlen(source));
}

/*
 * Keeps a doubly linked list in append order, with one cursor that First and Next move and that
 * RemoveFirst and Clear keep off deleted nodes.
 */
#include "actions/file_list.h"

#include <cstdlib>
#include <new>

int FILE_LIST::Append(void* entry) {
    NODE* node = new (std::nothrow) NODE{last_, nullptr, entry};
    if (node == nullptr) return -2;
    if (last_ != nullptr)
        last_->next = node;
    else
        first_ = node;
    last_ = node;
    return 0;
}

void* FILE_LIST::First() {
    cursor_ = first_;
    return cursor_ != nullptr ? cursor_->entry : nullptr;
}

void* FILE_LIST::Next() {
    if (cursor_ == nullptr) return First();
    cursor_ = cursor_->next;
    return cursor_ != nullptr ? cursor_->entry : nullptr;
}

void FILE_LIST::RemoveFirst() {
    NODE* node = first_;
    if (node == nullptr) return;
    // A cursor on the removed node steps forward, so in 1, 2, 3 it lands on 2 and the following
    // Next gives 3.
    if (cursor_ == node) cursor_ = node->next;
    first_ = node->next;
    if (first_ != nullptr)
        first_->previous = nullptr;
    else
        last_ = nullptr;
    delete node;
}

void FILE_LIST::Clear(bool freeEntries) {
    cursor_ = nullptr;
    while (first_ != nullptr) {
        if (freeEntries) free(first_->entry);
        RemoveFirst();
    }
}

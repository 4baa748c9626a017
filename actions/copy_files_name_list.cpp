#include "actions/copy_files_name_list.h"

#include <cstdlib>
#include <cstring>

#include "engine/alloc_report.h"

COPY_NAME_LIST::COPY_NAME_LIST(int capacity) : text_(AllocTextBuffer(capacity)) {}

COPY_NAME_LIST::~COPY_NAME_LIST() { free(text_); }

// Whatever the budget lets in fits the buffer: the budget starts at most at
// the capacity and is charged at least what goes in.
void COPY_NAME_LIST::Put(const char* bytes, int count) {
    memcpy(text_ + length_, bytes, static_cast<size_t>(count));
    length_ += count;
    text_[length_] = '\0';
}

int COPY_NAME_LIST::Append(int* budget, const char* prefix, const char* item) {
    static const char ellipsis[] = "...";
    const int ellipsisLength = 3;
    if (text_ == nullptr || budget == nullptr || *budget < 2) return -1;
    if (prefix == nullptr) prefix = "";
    if (item == nullptr) item = "";
    const int a = static_cast<int>(strlen(prefix));
    const int b = static_cast<int>(strlen(item));
    if (a + b < *budget) {
        if (length_ > 0) Put(prefix, a);
        Put(item, b);
        *budget -= a + b;
        return 0;
    }
    if (a + ellipsisLength < *budget) {
        if (length_ > 0) Put(prefix, a);
        Put(ellipsis, ellipsisLength);
        *budget -= a + ellipsisLength;
    }
    return -1;
}

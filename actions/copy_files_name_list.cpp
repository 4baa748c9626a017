/*
 * Holds one text buffer, released with free(), and hands its stored length by address to the
 * append helper, which moves it on.
 */
#include "actions/copy_files_name_list.h"

#include <cstdlib>

#include "engine/alloc_report.h"
#include "engine/text_helpers.h"

COPY_NAME_LIST::COPY_NAME_LIST(int capacity) : text_(AllocTextBuffer(capacity)) {}

COPY_NAME_LIST::~COPY_NAME_LIST() { free(text_); }

int COPY_NAME_LIST::Append(int* budget, const char* prefix, const char* item) {
    if (text_ == nullptr) return -1;
    return AppendWithEllipsisAt(text_, &length_, budget, prefix, item);
}

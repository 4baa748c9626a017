// One of the two lists of file names that a copy run hands out at its end
// (the files copied, the files not copied), against a budget the two lists
// share. The list keeps its own length: an append then costs the item
// alone, not a pass over everything listed so far, which for ten thousand
// files was most of the run.
#pragma once

class COPY_NAME_LIST {
public:
    // The text buffer comes from AllocTextBuffer, which reports a failure;
    // a list without one stays empty.
    explicit COPY_NAME_LIST(int capacity);
    ~COPY_NAME_LIST();
    COPY_NAME_LIST(const COPY_NAME_LIST&) = delete;
    COPY_NAME_LIST& operator=(const COPY_NAME_LIST&) = delete;

    // As AppendWithEllipsis (buffer, budget, prefix, item): 0 when the item
    // went in, else -1.
    int Append(int* budget, const char* prefix, const char* item);
    // "" when the list has no buffer.
    const char* Text() const { return text_ != nullptr ? text_ : ""; }

private:
    char* text_;
    int length_ = 0;
};

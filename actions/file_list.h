// The list of found files that the file workers fill during collection and
// walk during their copy, delete or rename phase. The list owns its nodes;
// the entries (blocks from malloc) belong to the list's user, who may have
// the list free them in Clear.
#pragma once

class FILE_LIST {
public:
    FILE_LIST() = default;
    ~FILE_LIST() { Clear(false); }
    FILE_LIST(const FILE_LIST&) = delete;
    FILE_LIST& operator=(const FILE_LIST&) = delete;

    // 0, or -2 when no node could be had: the entry is then not listed and
    // still belongs to the caller.
    int Append(void* entry);
    // The cursor moves to the first node; its entry, or null for an empty list.
    void* First();
    // With the cursor unset as First; else the next node's entry, or null
    // after the last one, which unsets the cursor.
    void* Next();
    void Rewind() { cursor_ = nullptr; }
    void RemoveFirst();
    void Clear(bool freeEntries);

    bool IsEmpty() const { return first_ == nullptr; }

private:
    struct NODE {
        NODE* previous;
        NODE* next;
        void* entry;
    };

    NODE* first_ = nullptr;
    NODE* last_ = nullptr;
    NODE* cursor_ = nullptr;
};

// A log file read through one block of memory: the viewer asks for the
// piece of a line at an offset, forwards while it scans and backwards while
// it fills the list, and most pieces come from the block without a call to
// the file system.
#pragma once

#include <cstdint>
#include <cstdio>

class LOG_READER {
public:
    explicit LOG_READER(FILE* file);
    LOG_READER(const LOG_READER&) = delete;
    LOG_READER& operator=(const LOG_READER&) = delete;

    // The piece of a line that starts at offset: the bytes up to and with
    // the first LF, at most capacity - 1 of them, terminated. Answers the
    // number of bytes read, NUL bytes inside the line included, so that
    // offset plus the answer is where the next piece begins; 0 at the end
    // of the file, -1 when the file cannot be read there.
    int ReadPiece(int32_t offset, char* piece, int capacity);

    // The next read goes to the file: what it held may have changed.
    void Forget();

    static constexpr int32_t kBlockSize = 64 * 1024;

private:
    bool Holds(int32_t offset, int32_t wanted) const;
    bool Load(int32_t offset, int32_t wanted);

    FILE* file_;
    int32_t start_ = 0;   // file offset of block_[0]
    int32_t length_ = 0;  // bytes held
    bool valid_ = false;
    bool reachesEnd_ = false;  // the block holds the end of the file
    char block_[kBlockSize];
};

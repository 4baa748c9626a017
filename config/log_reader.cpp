/*
 * Serves pieces of lines from a copy of 64 KiB of the file. ReadPiece asks Holds whether the block
 * covers the request, calls Load when it does not, and copies up to the line feed. The FILE
 * belongs to the caller and must stay open as long as pieces are read.
 */
#include "config/log_reader.h"

#include <cstring>

LOG_READER::LOG_READER(FILE* file) : file_(file) {}

void LOG_READER::Forget() { valid_ = false; }

bool LOG_READER::Holds(int32_t offset, int32_t wanted) const {
    if (!valid_ || offset < start_) return false;
    const int32_t held = start_ + length_;
    // At the end of the file a piece shorter than wanted will do, as the block has nothing more to
    // offer.
    return offset <= held - wanted || (reachesEnd_ && offset <= held);
}

// A read before the block is taken for a step backwards: the new block ends
// just behind the piece, so the pieces before it come from memory too.
bool LOG_READER::Load(int32_t offset, int32_t wanted) {
    int32_t start = offset;
    if (valid_ && offset < start_) {
        // For offset 100000 and 1999 wanted bytes the block runs from 36463 to 101999.
        start = offset + wanted - kBlockSize;
        if (start < 0) start = 0;
    }
    // Dropped first: after a failed read the block may be partly overwritten and must not be used.
    valid_ = false;
    if (fseek(file_, start, SEEK_SET) != 0) return false;
    const size_t got = fread(block_, 1, kBlockSize, file_);
    if (ferror(file_)) {
        clearerr(file_);
        return false;
    }
    clearerr(file_);
    start_ = start;
    length_ = static_cast<int32_t>(got);
    reachesEnd_ = got < static_cast<size_t>(kBlockSize);
    valid_ = true;
    return true;
}

int LOG_READER::ReadPiece(int32_t offset, char* piece, int capacity) {
    if (piece == nullptr || capacity < 1) return -1;
    piece[0] = '\0';
    if (file_ == nullptr || offset < 0 || capacity - 1 > kBlockSize) return -1;
    const int32_t wanted = capacity - 1;
    if (!Holds(offset, wanted) && !Load(offset, wanted)) return -1;
    // Happens when a backwards load finds the file shorter than offset.
    if (offset > start_ + length_) return 0;
    const char* from = block_ + (offset - start_);
    int32_t available = start_ + length_ - offset;
    if (available > wanted) available = wanted;
    const void* lineFeed = memchr(from, '\n', static_cast<size_t>(available));
    const int32_t taken =
        lineFeed != nullptr ? static_cast<int32_t>(static_cast<const char*>(lineFeed) - from) + 1 : available;
    memcpy(piece, from, static_cast<size_t>(taken));
    piece[taken] = '\0';
    return taken;
}

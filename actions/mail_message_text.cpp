/*
 * Collects a POP3 message that arrives in pieces. Add judges each piece by whether the one before
 * it ended a line, strips a stuffed dot and hands the rest to Append, which grows one heap block.
 * After the terminating line further pieces are ignored, while after a drop they are still
 * searched for it.
 */
#include "actions/mail_message_text.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr size_t kFirstCapacity = 16384;

bool IsTerminator(const char* piece, size_t length) {
    return length == 3 && piece[0] == '.' && piece[1] == '\r' && piece[2] == '\n';
}

}  // namespace

void MAIL_MESSAGE_TEXT::FREE_BLOCK::operator()(char* p) const { free(p); }

MAIL_MESSAGE_TEXT::MAIL_MESSAGE_TEXT(size_t cap) : cap_(cap) {}

bool MAIL_MESSAGE_TEXT::Add(const char* piece, size_t length) {
    if (complete_ || length == 0) return complete_;
    const bool lineStart = atLineStart_;
    atLineStart_ = piece[length - 1] == '\n';
    if (lineStart && IsTerminator(piece, length)) {
        complete_ = true;
        return true;
    }
    // A line that begins with a dot came with a second one in front.
    if (lineStart && piece[0] == '.') {
        ++piece;
        --length;
    }
    if (!dropped_ && !Append(piece, length)) {
        dropped_ = true;
        text_.reset();
        length_ = 0;
        capacity_ = 0;
    }
    return false;
}

// Doubles the block as the text grows, so a large message costs few copies.
bool MAIL_MESSAGE_TEXT::Append(const char* bytes, size_t count) {
    // Subtracting cannot wrap, as length_ never exceeds cap_. With a cap of 7 and 5 bytes held, a
    // piece of 3 fails against the 2 left.
    if (count > cap_ - length_) return false;
    const size_t need = length_ + count + 1;
    if (need > capacity_) {
        size_t grown = capacity_ == 0 ? kFirstCapacity : capacity_;
        while (grown < need) grown *= 2;
        if (grown > cap_ + 1) grown = cap_ + 1;
        char* block = static_cast<char*>(realloc(text_.get(), grown));
        if (block == nullptr) return false;
        // realloc has already taken over the old block, so it must not be freed again.
        text_.release();
        text_.reset(block);
        capacity_ = grown;
    }
    memcpy(text_.get() + length_, bytes, count);
    length_ += count;
    text_.get()[length_] = '\0';
    return true;
}

/*
 * Holds an expanded text and its outside mask as one owned pair of heap blocks. A mask is kept
 * only while it has a set byte, so a null mask alone means no outside text.
 */
#include "engine/substituted_text.h"

#include <cstdlib>
#include <cstring>

SUBSTITUTED_TEXT::~SUBSTITUTED_TEXT() { Clear(); }

bool SUBSTITUTED_TEXT::IsOutside(int32_t offset) const {
    return mask_ != nullptr && offset >= 0 && offset < length_ && mask_[offset] != 0;
}

int32_t SUBSTITUTED_TEXT::FirstOutside() const {
    if (mask_ == nullptr) return -1;
    const void* first = memchr(mask_, 1, static_cast<size_t>(length_));
    return first != nullptr ? static_cast<int32_t>(static_cast<const unsigned char*>(first) - mask_)
                            : -1;
}

void SUBSTITUTED_TEXT::Adopt(char* text, unsigned char* mask, int32_t length) {
    // Frees the old pair before the members are overwritten; the blocks passed in must therefore
    // not be those already held here.
    Clear();
    text_ = text;
    // A null text forces length 0, so a mask that came with it is freed below.
    length_ = text != nullptr ? length : 0;
    mask_ = mask;
    if (mask_ == nullptr) return;
    // Set bytes are 1, so one search finds whether any is set.
    if (length_ > 0 && memchr(mask_, 1, static_cast<size_t>(length_)) != nullptr) return;
    free(mask_);
    mask_ = nullptr;
}

char* SUBSTITUTED_TEXT::ReleaseText() {
    char* text = text_;
    text_ = nullptr;
    free(mask_);
    mask_ = nullptr;
    length_ = 0;
    return text;
}

void SUBSTITUTED_TEXT::Clear() { free(ReleaseText()); }

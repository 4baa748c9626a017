// The result of an expansion together with where outside text stands in
// it: which characters came from a value that an action delivered from
// outside. A path, an SQL statement or an output built from the result
// asks this rather than guessing from the variables of the run.
#pragma once

#include <cstdint>

class SUBSTITUTED_TEXT {
public:
    SUBSTITUTED_TEXT() = default;
    ~SUBSTITUTED_TEXT();
    SUBSTITUTED_TEXT(const SUBSTITUTED_TEXT&) = delete;
    SUBSTITUTED_TEXT& operator=(const SUBSTITUTED_TEXT&) = delete;

    // The text, "" before any expansion; always terminated.
    const char* Text() const { return text_ != nullptr ? text_ : ""; }
    int32_t Length() const { return length_; }

    // One byte per character of the text, 1 where an outside value stands
    // and 0 elsewhere; null when the text holds no outside character.
    const unsigned char* Mask() const { return mask_; }
    bool HoldsOutside() const { return mask_ != nullptr; }
    bool IsOutside(int32_t offset) const;
    // The offset of the first outside character, -1 when there is none.
    int32_t FirstOutside() const;

    // Takes over a heap text (malloc) of length characters and its mask
    // (malloc, bytes of 0 and 1, or null for none); a mask without a set
    // byte is freed.
    void Adopt(char* text, unsigned char* mask, int32_t length);
    // Hands the text over to the caller (released with free), leaving this
    // empty; null when there is none.
    char* ReleaseText();
    void Clear();

private:
    char* text_ = nullptr;
    unsigned char* mask_ = nullptr;
    int32_t length_ = 0;
};

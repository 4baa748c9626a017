// Building one HTTP request text in a fixed buffer. A text that does not fit
// is never sent cut: a cut header would let the data behind it be read as
// header lines. Host and target come from the caller and may carry outside
// text; their line ends are written as %0D and %0A, so that they cannot
// end a line of the request.
#pragma once

#include <cstdint>

constexpr int kRequestCapacity = 2000;

class REQUEST_TEXT {
public:
    REQUEST_TEXT();
    // Appends as it stands (the library's own texts and the caller's extra
    // header lines, which are whole lines by contract).
    void Add(const char* text);
    // Appends with CR and LF percent-encoded.
    void AddField(const char* text);
    void AddNumber(int32_t value);
    bool fits() const { return fits_; }
    const char* text() const { return text_; }
    int32_t length() const { return length_; }

private:
    void Put(char c);
    char text_[kRequestCapacity];
    int32_t length_ = 0;
    bool fits_ = true;
};

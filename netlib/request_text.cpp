/*
 * Collects request pieces in one buffer that stays terminated; each character passes through Put,
 * and the first without room clears fits_ for good.
 */
#include "netlib/request_text.h"

#include "foundation/strings.h"

REQUEST_TEXT::REQUEST_TEXT() { text_[0] = '\0'; }

void REQUEST_TEXT::Put(char c) {
    // One byte stays reserved for the terminator, so 1999 characters fit.
    if (length_ >= kRequestCapacity - 1) {
        fits_ = false;
        return;
    }
    text_[length_++] = c;
    text_[length_] = '\0';
}

void REQUEST_TEXT::Add(const char* text) {
    for (const char* p = text != nullptr ? text : ""; *p != '\0' && fits_; ++p) Put(*p);
}

void REQUEST_TEXT::AddField(const char* text) {
    for (const char* p = text != nullptr ? text : ""; *p != '\0' && fits_; ++p) {
        if (*p == '\r') {
            Add("%0D");
        } else if (*p == '\n') {
            Add("%0A");
        } else {
            Put(*p);
        }
    }
}

void REQUEST_TEXT::AddNumber(int32_t value) {
    char digits[16];
    IntToString(value, digits, sizeof digits);
    Add(digits);
}

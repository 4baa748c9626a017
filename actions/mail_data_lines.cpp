/*
 * Converts mail text byte by byte, with two flags that remember across calls where the last piece
 * ended.
 */
#include "actions/mail_data_lines.h"

int MAIL_DATA_LINES::Convert(const char* input, int length, char* out) {
    int written = 0;
    for (int i = 0; i < length; ++i) {
        const char c = input[i];
        // The CR already wrote the full line end, so its LF adds nothing.
        if (c == '\n' && afterCarriageReturn_) {
            afterCarriageReturn_ = false;
            continue;
        }
        afterCarriageReturn_ = c == '\r';
        if (c == '\r' || c == '\n') {
            out[written++] = '\r';
            out[written++] = '\n';
            atLineStart_ = true;
            continue;
        }
        if (atLineStart_ && c == '.') out[written++] = '.';
        out[written++] = c;
        atLineStart_ = false;
    }
    return written;
}

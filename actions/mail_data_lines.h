// The line rules of SMTP mail data: every line end goes out as CR LF (a lone
// CR or LF included) and a line that begins with "." gets a second one, so
// that no text inside a mail can end the data early. The state carries over
// from one piece to the next, so a CR LF pair split across two pieces stays
// one line end.
#pragma once

class MAIL_DATA_LINES {
public:
    // Room that Convert may need for length input bytes.
    static int OutputBound(int length) { return 2 * length; }

    // Converts length bytes of input into out (at least OutputBound(length)
    // bytes; not terminated) and answers the number of bytes written.
    int Convert(const char* input, int length, char* out);

private:
    bool atLineStart_ = true;
    bool afterCarriageReturn_ = false;
};

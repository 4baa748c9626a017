// The text of one POP3 message as it arrives behind "+OK" to RETR: piece by
// piece as a line reader hands it out, up to the terminating line ".", with
// the byte-stuffing of lines that begin with a dot removed. The text grows
// as it comes, whatever size the server announced, up to a cap; a message
// over the cap is still read to its end, so that the dialogue stays in
// step, but its text is dropped.
#pragma once

#include <cstddef>
#include <memory>

class MAIL_MESSAGE_TEXT {
public:
    // The most a message may hold (after unstuffing) to be delivered.
    static constexpr size_t kDefaultCap = 32u * 1024u * 1024u;

    explicit MAIL_MESSAGE_TEXT(size_t cap = kDefaultCap);

    // Takes the next piece: a whole line with its line end, or a part of a
    // line too long for the reader's buffer. True when it was the
    // terminating line, which is not part of the text.
    bool Add(const char* piece, size_t length);

    // The terminating line has come.
    bool complete() const { return complete_; }
    // The message grew past the cap, or memory for it ran out: there is no
    // text to deliver.
    bool dropped() const { return dropped_; }
    // The text so far, terminated; "" once dropped.
    const char* text() const { return text_ ? text_.get() : ""; }
    size_t length() const { return length_; }

private:
    bool Append(const char* bytes, size_t count);

    struct FREE_BLOCK {
        void operator()(char* p) const;
    };

    size_t cap_;
    std::unique_ptr<char, FREE_BLOCK> text_;
    size_t length_ = 0;
    size_t capacity_ = 0;
    bool atLineStart_ = true;
    bool complete_ = false;
    bool dropped_ = false;
};

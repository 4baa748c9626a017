/*
 * Carries one mail through SMTP on a NET_STREAM. RunSmtpDialogue first blanks the line breaks in
 * the caller's header texts, then goes through the steps in protocol order; DIALOGUE sends a
 * command, reads the whole reply and compares its beginning. Once the server has answered DATA
 * with 354, headers, body and attachments go out without reading anything until the closing dot.
 * One command buffer serves all formatted commands, so each must be sent before the next is built.
 * The first failing step ends the dialogue with its code.
 */
#include "netlib/smtp_dialogue.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/base64.h"
#include "foundation/paths.h"
#include "foundation/strings.h"
#include "netlib/duplicate_text.h"
#include "netlib/file_base64_send.h"
#include "netlib/mail_text.h"
#include "netlib/stream_io.h"

namespace {

constexpr int kCommandCapacity = 10240;
constexpr int kPartHeaderCapacity = 1000;
constexpr int kAddressCapacity = 300;
constexpr int kEncodedCapacity = 500;
constexpr int kAttachmentCapacity = 256;
constexpr int kBodyLineCapacity = 10000;
constexpr int kAuthCapacity = 300;
constexpr int kOutOfMemory = 14;
constexpr int kRefused = -1;

// A reply line is at most 512 characters; more room than that costs nothing.
constexpr int kReplyLineCapacity = 1024;
// Bounds for a peer that never ends its reply.
constexpr int kMaxReplyLines = 100;
// With the first buffer, a line can run to 65 times 1023, or 66495, characters before the search
// for its end is given up.
constexpr int kMaxLinePieces = 64;

// The copies made by DuplicateText are released with free, not with delete, which unique_ptr would
// use by default.
struct FreeText {
    void operator()(char* p) const { free(p); }
};
using OwnedText = std::unique_ptr<char, FreeText>;

// A copy of a caller's text with CR and LF turned into blanks.
int32_t SafeCopy(const char* text, OwnedText* out) {
    char* copy = nullptr;
    if (DuplicateText(text ? text : "", &copy) != 0) return kOutOfMemory;
    BlankLineBreaks(copy);
    out->reset(copy);
    return 0;
}

bool EndsWithLineFeed(const char* line) {
    size_t n = strlen(line);
    return n > 0 && line[n - 1] == '\n';
}

// The tests run left to right and stop at the terminator, so a short or empty line is not read
// past its end. "250-HELP" continues a reply, "250 HELP" ends it.
bool IsContinuation(const char* line) {
    return line[0] >= '0' && line[0] <= '9' && line[1] >= '0' && line[1] <= '9' &&
           line[2] >= '0' && line[2] <= '9' && line[3] == '-';
}

// Keeps the last reply in a buffer of its own, so the prefix checks work even when the caller's
// reply buffer is null or only a few characters long.
class DIALOGUE {
public:
    DIALOGUE(NET_STREAM* stream, int32_t timeout, char* reply, int32_t capacity)
        : stream_(stream), timeout_(timeout), reply_(reply), capacity_(capacity) {}

    int32_t Send(const char* text) { return SendText(stream_, text); }

    // Sends the command (when given) and reads the reply, which must begin
    // with prefix.
    int32_t Step(const char* command, const char* prefix) {
        // Without a command only the reply is read, as for the greeting, where the server speaks
        // first.
        if (command) {
            int32_t code = Send(command);
            if (code != 0) return code;
        }
        int32_t code = SmtpReadReply(stream_, timeout_, line_, sizeof line_);
        // Copied before the code is looked at, so that after a failed read the caller does not
        // find the previous step's reply.
        if (reply_ && capacity_ > 0) CopyBounded(reply_, line_, capacity_);
        if (code != 0) return code;
        // An empty reply, as after a silent wait, matches no prefix but "" and so counts as
        // refused.
        return ReplyBegins(prefix) ? 0 : kRefused;
    }

    // Whether the last reply read begins with prefix.
    bool ReplyBegins(const char* prefix) const { return strncmp(line_, prefix, strlen(prefix)) == 0; }

private:
    NET_STREAM* stream_;
    int32_t timeout_;
    char* reply_;
    int32_t capacity_;
    char line_[kReplyLineCapacity] = "";
};

// EHLO first, since a server that follows RFC 4954 offers AUTH only after
// it; a permanent refusal (a server that knows only HELO) is answered with
// HELO, any other refusal ends the dialogue.
int32_t Greet(DIALOGUE* dialogue, const char* localAddress, char* command) {
    FormatBounded(command, kCommandCapacity, "EHLO [%s]\r\n", localAddress);
    int32_t code = dialogue->Step(command, "2");
    // Only kRefused with a 5xx line goes on to HELO. A 421 line, an empty reply and a stream error
    // are all returned as they are.
    if (code != kRefused || !dialogue->ReplyBegins("5")) return code;
    FormatBounded(command, kCommandCapacity, "HELO [%s]\r\n", localAddress);
    return dialogue->Step(command, "2");
}

int32_t SendAuthPlain(DIALOGUE* dialogue, const char* user, const char* password, char* command) {
    // authorization identity NUL authentication identity NUL password
    char plain[kAuthCapacity * 2];
    int userLength = (int)strlen(user), passwordLength = (int)strlen(password);
    int32_t code = 0;
    if (2 * userLength + passwordLength + 2 > (int)sizeof plain) {
        userLength = passwordLength = 0;  // cannot fit: the server refuses an empty login
    }
    // User "joe" and password "pw" give joe at 0 to 2, NUL at 3, joe at 4 to 6, NUL at 7 and pw at
    // 8 and 9: ten bytes. The length is passed on explicitly because the text contains NULs.
    memcpy(plain, user, (size_t)userLength);
    plain[userLength] = 0;
    memcpy(plain + userLength + 1, user, (size_t)userLength);
    plain[2 * userLength + 1] = 0;
    memcpy(plain + 2 * userLength + 2, password, (size_t)passwordLength);
    char encoded[kAuthCapacity];
    Base64Encode(plain, 2 * userLength + 2 + passwordLength, encoded, sizeof encoded, 0, 0);
    FormatBounded(command, kCommandCapacity, "AUTH PLAIN %s\r\n", encoded);
    code = dialogue->Step(command, "2");
    memset(plain, 0, sizeof plain);
    memset(encoded, 0, sizeof encoded);
    memset(command, 0, kCommandCapacity);
    return code;
}

int32_t SendAddressLines(DIALOGUE* dialogue, const char* recipients, char* command) {
    char entry[kAddressCapacity], name[kAddressCapacity], address[kAddressCapacity];
    char encoded[kEncodedCapacity];
    const char* cursor = recipients;
    while (NextToken(&cursor, ';', entry, sizeof entry)) {
        SplitMailAddress(entry, name, sizeof name, address, sizeof address);
        EncodeHeaderWord(name, encoded, sizeof encoded);
        FormatBounded(command, kCommandCapacity, "To: %s <%s>\r\n", encoded, address);
        int32_t code = dialogue->Send(command);
        if (code != 0) return code;
    }
    return 0;
}

}  // namespace

// Each line overwrites the one before in reply, so the last one remains. The timeout applies to
// each line read, not to the reply as a whole. An empty line is no continuation and ends the reply
// with 0; judging it is left to the caller.
int32_t SmtpReadReply(NET_STREAM* stream, int32_t timeoutSeconds, char* reply, int32_t capacity) {
    char line[kReplyLineCapacity];
    if (reply && capacity > 0) reply[0] = 0;
    for (int lines = 0; lines < kMaxReplyLines; lines++) {
        int32_t code = ReceiveLine(stream, line, sizeof line, timeoutSeconds);
        if (code != 0) return code;
        if (reply && capacity > 0) CopyBounded(reply, line, capacity);
        // A full buffer without a line feed: the rest of the line is still
        // on its way and belongs to this reply.
        bool full = strlen(line) == sizeof line - 1 && !EndsWithLineFeed(line);
        // Reads the rest only to discard it. A greeting of 1506 characters fills the first buffer
        // with 1023, and the remaining 483 end in a line feed and stop the loop.
        for (int piece = 0; full && piece < kMaxLinePieces; piece++) {
            char rest[kReplyLineCapacity];
            code = ReceiveLine(stream, rest, sizeof rest, timeoutSeconds);
            if (code != 0) return code;
            full = strlen(rest) == sizeof rest - 1 && !EndsWithLineFeed(rest);
        }
        // Decided by the first piece, since the reply code stands at the start of the line.
        if (!IsContinuation(line)) return 0;
    }
    // After 100 continuation lines the reply counts as ended, with the last of them in reply.
    return 0;
}

int32_t SendMailBodyLines(NET_STREAM* stream, const char* body) {
    if (!body) return 0;
    // The three extra bytes are for the leading dot and the longer ending: text starts at 1, holds
    // up to 9999 characters, then CR, LF and the terminator, which lands at index 10002, the last
    // one.
    std::unique_ptr<char[]> line(new (std::nothrow) char[kBodyLineCapacity + 3]);
    if (!line) return kOutOfMemory;
    const char* cursor = body;
    // The dot goes in front of the line's own text.
    char* text = line.get() + 1;
    while (NextToken(&cursor, '\n', text, kBodyLineCapacity)) {
        // Bodies may end their lines with LF or CR LF. Carriage returns left before the line feed
        // are dropped, so each line gets exactly one CR LF.
        size_t n = strlen(text);
        while (n > 0 && text[n - 1] == '\r') text[--n] = 0;
        text[n] = '\r';
        text[n + 1] = '\n';
        text[n + 2] = 0;
        const char* start = text;
        // A line holding just a dot would end the message for the server, so a leading dot is
        // doubled: "." goes out as "..".
        if (text[0] == '.') {
            line[0] = '.';
            start = line.get();
        }
        int32_t code = SendText(stream, start);
        if (code != 0) return code;
    }
    return 0;
}

// Sends the text part, then the attachments in the order given, then the closing boundary. The
// first error stops it, which leaves the multipart unfinished.
int32_t SendMimeParts(NET_STREAM* stream, const char* body, const char* attachments,
                      const char* boundary) {
    char header[kPartHeaderCapacity];
    FormatBounded(header, sizeof header,
                  "--%s\r\nContent-Type: text/plain; charset=\"iso-8859-1\"\r\n"
                  "Content-Transfer-Encoding: 8bit\r\n\r\n",
                  boundary);
    int32_t code = SendText(stream, header);
    if (code == 0) code = SendMailBodyLines(stream, body);
    if (code != 0) return code;

    char path[kAttachmentCapacity], name[kAttachmentCapacity];
    const char* cursor = attachments;
    while (NextToken(&cursor, ';', path, sizeof path)) {
        CopyBounded(name, path, sizeof name);
        KeepFileName(name);
        FormatBounded(header, sizeof header,
                      "--%s\r\nContent-Type: application/octet-stream\r\n"
                      "Content-Disposition: attachment; filename=\"%s\"\r\n"
                      "Content-Transfer-Encoding: base64\r\n\r\n",
                      boundary, name);
        code = SendText(stream, header);
        // A file that cannot be opened is noticed only here, after its part header has been sent.
        // The caller then returns without the closing dot, so the message is never completed.
        if (code == 0) code = SendFileBase64(stream, path);
        // Makes sure that the next boundary starts on a new line.
        if (code == 0) code = SendText(stream, "\r\n");
        if (code != 0) return code;
    }
    FormatBounded(header, sizeof header, "--%s--\r\n", boundary);
    return SendText(stream, header);
}

int32_t RunSmtpDialogue(NET_STREAM* stream, const SMTP_MAIL* mail, char* reply, int32_t capacity) {
    if (reply && capacity > 0) reply[0] = 0;
    OwnedText sender, recipients, subject, attachments;
    // These four texts end up in commands or headers, where a line break would start a line of its
    // own. The body is not copied this way, because its line breaks are content.
    int32_t code = SafeCopy(mail->sender, &sender);
    if (code == 0) code = SafeCopy(mail->recipients, &recipients);
    if (code == 0) code = SafeCopy(mail->subject, &subject);
    if (code == 0) code = SafeCopy(mail->attachments, &attachments);
    if (code != 0) return code;
    std::unique_ptr<char[]> buffer(new (std::nothrow) char[kCommandCapacity]);
    if (!buffer) return kOutOfMemory;
    char* command = buffer.get();

    DIALOGUE dialogue(stream, mail->timeoutSeconds, reply, capacity);
    if ((code = dialogue.Step(nullptr, "2")) != 0) return code;
    if ((code = Greet(&dialogue, mail->localAddress ? mail->localAddress : "", command)) != 0) return code;
    // A blank user or a blank password is enough to skip the login.
    if (!IsBlank(mail->user) && !IsBlank(mail->password)) {
        if ((code = SendAuthPlain(&dialogue, mail->user, mail->password, command)) != 0) return code;
    }

    char entry[kAddressCapacity], name[kAddressCapacity], address[kAddressCapacity];
    SplitMailAddress(sender.get(), name, sizeof name, address, sizeof address);
    FormatBounded(command, kCommandCapacity, "MAIL FROM: %s\r\n", address);
    if ((code = dialogue.Step(command, "2")) != 0) return code;
    const char* cursor = recipients.get();
    while (NextToken(&cursor, ';', entry, sizeof entry)) {
        // The recipients get their own buffers, because name and address still hold the sender for
        // the From header below.
        char to[kAddressCapacity], toName[kAddressCapacity];
        SplitMailAddress(entry, toName, sizeof toName, to, sizeof to);
        FormatBounded(command, kCommandCapacity, "RCPT TO: %s\r\n", to);
        // One refused recipient abandons the whole mail, including for recipients already
        // accepted.
        if ((code = dialogue.Step(command, "2")) != 0) return code;
    }
    if ((code = dialogue.Step("DATA\r\n", "354")) != 0) return code;

    bool plain = IsBlank(attachments.get());
    if (plain) {
        // Sent with Send rather than Step: the server is silent during the message, so waiting for
        // a reply here would run into the timeout.
        code = dialogue.Send("Content-Type: text/plain; charset=\"iso-8859-1\"\r\n");
    } else {
        FormatBounded(command, kCommandCapacity,
                      "MIME-Version: 1.0\r\nContent-Type: multipart/mixed; boundary=\"%s\"\r\n"
                      "Content-Transfer-Encoding: 8bit\r\n",
                      mail->boundary);
        code = dialogue.Send(command);
    }
    if (code != 0) return code;
    char encoded[kEncodedCapacity];
    EncodeHeaderWord(name, encoded, sizeof encoded);
    FormatBounded(command, kCommandCapacity, "From: %s <%s>\r\n", encoded, address);
    if ((code = dialogue.Send(command)) != 0) return code;
    if ((code = SendAddressLines(&dialogue, recipients.get(), command)) != 0) return code;
    EncodeHeaderWord(subject.get(), encoded, sizeof encoded);
    FormatBounded(command, kCommandCapacity, "Subject: %s\r\n", encoded);
    if ((code = dialogue.Send(command)) != 0) return code;
    FormatBounded(command, kCommandCapacity, "Date: %s\r\n", mail->date ? mail->date : "");
    if ((code = dialogue.Send(command)) != 0) return code;
    // The empty line separates the headers from the body.
    if ((code = dialogue.Send("\r\n")) != 0) return code;

    code = plain ? SendMailBodyLines(stream, mail->body)
                 : SendMimeParts(stream, mail->body, attachments.get(), mail->boundary);
    if (code != 0) return code;
    // The leading CR LF puts the dot on its own line whatever the body ended with, at the cost of
    // one extra line break in the message.
    if ((code = dialogue.Step("\r\n.\r\n", "2")) != 0) return code;
    // The mail is already accepted, so the outcome of QUIT does not change the result. Its reply
    // does replace the one to the message in the caller's buffer.
    dialogue.Step("QUIT\r\n", "");
    return 0;
}

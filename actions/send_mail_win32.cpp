// The SMTP dialogue of SEND-MAIL, on its worker thread.
#include <winsock2.h>
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "actions/mail_connection.h"
#include "actions/mail_data_lines.h"
#include "actions/mail_header_text.h"
#include "actions/mail_socket.h"
#include "actions/send_mail.h"
#include "engine/report.h"
#include "engine/run_context.h"
#include "foundation/errno_key.h"
#include "foundation/escapes.h"
#include "foundation/paths.h"
#include "engine/alloc_report.h"
#include "foundation/protected_text.h"
#include "foundation/registry.h"
#include "foundation/strings.h"
#include "foundation/system_info.h"

namespace {

constexpr int kSenderCapacity = 500;
constexpr int kRecipientLineCapacity = 570;
constexpr int kReplyCapacity = 10240;
constexpr int kResponseCapacity = 200;
constexpr int kServerCapacity = 100;
constexpr int kCredentialCapacity = 100;
constexpr int kLocalAddressCapacity = 20;
constexpr int kSubjectCapacity = 10240;
constexpr int kBodyLineCapacity = 10240;
constexpr int kAttachmentCapacity = 255;
constexpr int kMimeTypeCapacity = 200;
constexpr int kBoundaryCapacity = 40;
constexpr int kAuthArgumentCapacity = 512;
constexpr int kCommandEchoCapacity = 300;

const char kNoConnectionText[] = "Error establishing Connection";
const char kFileErrorText[] = "Error sending file";
const char kSendErrorText[] = "Error sending data";

// One mailbox of the To header; a record with an empty address marks the end of the array.
struct RECIPIENT {
    char name[kMailFieldCapacity];
    char address[kMailFieldCapacity];
};

enum SMTP_RESULT { SmtpOk = 1, SmtpFailed = 2 };

// How the message went out: whole, cut short by an attachment that could
// not be read, or broken off by a failed send (reported as SendFailed).
enum class MESSAGE_SENT { kWhole, kFileFailed, kSendFailed };

// A line of a reply ends the reply unless a hyphen follows its code.
bool IsLastReplyLine(const char* line) {
    size_t length = strlen(line);
    while (length > 0 && (line[length - 1] == '\r' || line[length - 1] == '\n')) --length;
    // "250-SIZE" has more lines after it, "250 OK" is the last, and so is a bare "250".
    return length <= 3 || line[3] == ' ';
}

struct FREE_TEXT {
    void operator()(char* p) const { ReleaseString(p); }
};
using HEAP_TEXT = std::unique_ptr<char, FREE_TEXT>;

}  // namespace

class SEND_MAIL_RUN {
public:
    explicit SEND_MAIL_RUN(ACTION_SEND_MAIL* action)
        : action_(action), context_(action->CurrentRunContext()) {}
    int Run();

private:
    static bool StopCheck(void* argument) {
        return static_cast<ACTION_SEND_MAIL*>(argument)->StopRequested();
    }
    bool Stopped() const { return action_->StopRequested(); }
    // Once a stop is requested, the run adds no more reports of its own.
    void Report(int level, const char* key, const char* i1 = nullptr, const char* i2 = nullptr) {
        if (!Stopped()) action_->ReportRun(level, key, context_, i1, i2);
    }
    void ReportMessageUnlessStopped(const char* key) {
        if (!Stopped()) ReportMessage(MessageError, key);
    }

    void Expand(const char* text, int cut, char* out, int capacity);
    bool BuildRecipients();
    int SendBySmtp();
    int Dialogue(MAIL_CONNECTION* connection);
    int ReadReply(MAIL_CONNECTION* connection);
    const char* Greet(MAIL_CONNECTION* connection, const char* local);
    bool Refused(MAIL_CONNECTION* connection, const char* step);
    void TakeReply() { CopyBounded(response_, reply_, sizeof response_); }
    void GetCredentials(char* user, char* password);
    MESSAGE_SENT SendMessageWhole(MAIL_SOCKET s);
    void SendMessageText(MAIL_SOCKET s);
    void SendTo(MAIL_SOCKET s);
    void SendSubject(MAIL_SOCKET s);
    void SendBody(MAIL_SOCKET s);
    MESSAGE_SENT SendAttachments(MAIL_SOCKET s);
    void SendDataText(MAIL_SOCKET s, MAIL_DATA_LINES* lines, const char* text);

    ACTION_SEND_MAIL* action_;
    RUN_CONTEXT* context_;
    char senderName_[kMailFieldCapacity] = "";
    char senderAddress_[kMailFieldCapacity] = "";
    std::unique_ptr<RECIPIENT[]> recipients_;
    int32_t total_ = 0;
    int32_t accepted_ = 0;
    char response_[kResponseCapacity] = "";
    // Empty after a failed read, so the tests of its first digit then count as a refusal.
    char reply_[kReplyCapacity] = "";
    char charset_[kMailCharsetCapacity] = "";
    char boundary_[kBoundaryCapacity] = "";
    bool multipart_ = false;
};

int ACTION_SEND_MAIL::RunWorker() {
    // The run's buffers are too large for a worker's stack to hold twice.
    std::unique_ptr<SEND_MAIL_RUN> run(new (std::nothrow) SEND_MAIL_RUN(this));
    if (!run) {
        ReportAllocFailure();
        return PollStop;
    }
    return run->Run();
}

// Cut to cut characters, expanded, then cut to the capacity; without a
// context the text stays as it is.
void SEND_MAIL_RUN::Expand(const char* text, int cut, char* out, int capacity) {
    std::unique_ptr<char[]> work(new (std::nothrow) char[static_cast<size_t>(cut) + 1]);
    CopyBounded(out, "", capacity);
    if (!work) return;
    CopyBounded(work.get(), text, cut + 1);
    if (context_ == nullptr) {
        CopyBounded(out, work.get(), capacity);
        return;
    }
    HEAP_TEXT expanded(context_->ExpandVariables(work.get()));
    CopyBounded(out, expanded.get(), capacity);
}

int SEND_MAIL_RUN::Run() {
    Report(4, "ThreadBegin");
    if (context_ != nullptr) context_->SetResultCode(ResultError);

    char sender[kSenderCapacity];
    Expand(action_->sender_, kSenderCapacity - 1, sender, sizeof sender);
    BlankLineBreaks(sender);
    char name[kMailFieldCapacity];
    if (ParseMailAddress(sender, name, senderAddress_) == 0) {
        ReportMessageUnlessStopped("MissingSender");
        return PollStop;
    }
    char encoded[kSenderCapacity];
    QEncodeHeaderText(name, encoded, sizeof encoded);
    CopyBounded(senderName_, encoded, sizeof senderName_);

    if (!BuildRecipients()) {
        if (!Stopped()) ReportAllocFailure();
        return PollStop;
    }

    int result;
    {
        MAIL_STOP_SCOPE stopScope(&SEND_MAIL_RUN::StopCheck, action_);
        MAIL_SEND_LIMIT_SCOPE sendLimit(action_->timeout_);
        WSADATA data;
        const bool started = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        result = SendBySmtp();
        if (started) WSACleanup();
    }
    if (Stopped()) return PollEnd;
    if (result == SmtpOk && accepted_ != total_) result = SmtpFailed;
    TrimRightRange(response_, 1, 31);

    if (action_->StoreRunResult(context_, result == SmtpOk ? ResultOk : ResultError)) {
        context_->SetOutputLong(action_->Qualifier(), "ServerResponse", ToLong(response_));
        context_->SetOutputLong(action_->Qualifier(), "TotalRecipients", total_);
        context_->SetOutputLong(action_->Qualifier(), "SuccRecipients", accepted_);
    }
    char succ[16];
    char total[16];
    IntToString(accepted_, succ, sizeof succ);
    IntToString(total_, total, sizeof total);
    Report(2, "StatsMail", succ, total);
    Report(4, "ThreadEnd");
    return PollEnd;
}

// One record per row and an empty one at the end, which stops the walks.
bool SEND_MAIL_RUN::BuildRecipients() {
    const char* rows = action_->recipients_ != nullptr ? action_->recipients_ : "";
    // "a\nb" has one line feed and needs two records and the end mark, so 1 + 2 = 3.
    const int count = CountChar(rows, '\n') + 2;
    // The empty parentheses zero the records, which makes the end mark and leaves name empty where
    // a row has none.
    recipients_.reset(new (std::nothrow) RECIPIENT[static_cast<size_t>(count)]());
    if (!recipients_) return false;
    const char* cursor = rows;
    char line[kRecipientLineCapacity];
    // Stopping at count - 1 keeps the last record untouched as the end mark.
    for (int i = 0; i < count - 1 && NextToken(&cursor, '\n', line, sizeof line); ++i) {
        if (line[0] == '\0') continue;
        ++total_;
        RECIPIENT& r = recipients_[static_cast<size_t>(i)];
        char address[kMailFieldCapacity];
        char rest[kRecipientLineCapacity];
        SplitAtFirst(line, '\t', address, sizeof address, rest, sizeof rest);
        Expand(address, kMailFieldCapacity - 1, r.address, sizeof r.address);
        BlankLineBreaks(r.address);
        if (strchr(line, '\t') == nullptr) continue;
        char name[kMailFieldCapacity];
        char ignored[kRecipientLineCapacity];
        SplitAtFirst(rest, '\t', name, sizeof name, ignored, sizeof ignored);
        char expanded[kMailFieldCapacity];
        Expand(name, kMailFieldCapacity - 1, expanded, sizeof expanded);
        BlankLineBreaks(expanded);
        char encoded[kMailFieldCapacity];
        // Only the name is encoded: it appears in the To header alone, while the address also goes
        // into the RCPT command and must stay as it is.
        QEncodeHeaderText(expanded, encoded, sizeof encoded);
        CopyBounded(r.name, encoded, sizeof r.name);
    }
    return true;
}

// Every reply line goes to the trace; a reply that did not arrive whole is
// no reply at all, so a half line cannot pass for a positive answer.
int SEND_MAIL_RUN::ReadReply(MAIL_CONNECTION* connection) {
    const int32_t timeout = action_->timeout_;
    for (;;) {
        int got = connection->ReadLine(reply_, sizeof reply_, timeout);
        if (got == MailLineFailed) {
            reply_[0] = '\0';
            return 0;
        }
        MailTrace("S: ", reply_);
        // Any result other than MailLineRead keeps the loop going, even if the line looks like the
        // last one.
        if (got == MailLineRead && IsLastReplyLine(reply_)) break;
    }
    return ToLong(reply_);
}

// Answers true every time, which lets callers chain it with && after the test of the reply, so
// that the clean-up runs only for a refusal. A null step closes and keeps the reply without a
// report.
bool SEND_MAIL_RUN::Refused(MAIL_CONNECTION* connection, const char* step) {
    if (step != nullptr) {
        char shown[kReplyCapacity];
        CopyBounded(shown, reply_, sizeof shown);
        TrimRightSet(shown, "\r\n");
        Report(3, "MailServerResponse", shown, step);
    }
    connection->CloseAfterFailure();
    TakeReply();
    return true;
}

int SEND_MAIL_RUN::SendBySmtp() {
    CopyBounded(charset_, IsBlank(action_->code_) ? "iso-8859-1" : action_->code_, sizeof charset_);
    // Preset for the failures before any server reply; Dialogue replaces it once there is a reply
    // to keep.
    CopyBounded(response_, kNoConnectionText, sizeof response_);
    accepted_ = 0;
    multipart_ = action_->attachment_ != nullptr && action_->attachment_[0] != '\0';
    // The thread id's low 16 bits are moved to the upper half, so 0x1234 becomes 0x12340000, and
    // two workers that start in the same tick get different boundaries when those bits differ.
    FormatBounded(boundary_, sizeof boundary_, "Boundary_%08x",
                  static_cast<unsigned>(GetTickCount() ^ (GetCurrentThreadId() << 16)));

    char server[kServerCapacity];
    Expand(action_->server_, kServerCapacity - 1, server, sizeof server);
    BlankLineBreaks(server);
    MAIL_CONNECTION connection;
    if (!connection.Open(server, action_->port_)) return SmtpFailed;
    return Dialogue(&connection);
}

void SEND_MAIL_RUN::GetCredentials(char* user, char* password) {
    const char* ownUser = action_->userId_ != nullptr ? action_->userId_ : "";
    const char* ownPassword = action_->password_ != nullptr ? action_->password_ : "";
    char storedUser[kCredentialCapacity];
    char storedPassword[kCredentialCapacity];
    // The action's own credentials count only as a pair. If either is empty, both come from the
    // settings, so a user is not combined with a password from the other place.
    if (ownUser[0] != '\0' && ownPassword[0] != '\0') {
        CopyBounded(storedUser, ownUser, sizeof storedUser);
        CopyBounded(storedPassword, ownPassword, sizeof storedPassword);
    } else {
        ReadSettingString("Mailserver", "UserId", "", storedUser, sizeof storedUser);
        ReadProtectedSetting("Mailserver", "Password", storedPassword, sizeof storedPassword);
    }
    Expand(storedUser, kCredentialCapacity - 1, user, kCredentialCapacity);
    Expand(storedPassword, kCredentialCapacity - 1, password, kCredentialCapacity);
    SecureZeroMemory(storedPassword, sizeof storedPassword);
}

// EHLO first: a server that follows RFC 4954 offers AUTH only after it. A
// server that does not know EHLO refuses it with a permanent reply and is
// greeted with HELO instead; any other refusal ends the dialogue. Answers
// the refused step, or null.
const char* SEND_MAIL_RUN::Greet(MAIL_CONNECTION* connection, const char* local) {
    const MAIL_SOCKET s = connection->socket();
    TcpSendFormatted(s, "EHLO [%s]\r\n", local);
    ReadReply(connection);
    if (reply_[0] == '2') return nullptr;
    // A 502 leads on to HELO, but a 421 or an empty reply after a failed read stops here.
    if (reply_[0] != '5') return "EHLO";
    TcpSendFormatted(s, "HELO [%s]\r\n", local);
    ReadReply(connection);
    return reply_[0] == '2' ? nullptr : "HELO";
}

int SEND_MAIL_RUN::Dialogue(MAIL_CONNECTION* connection) {
    const MAIL_SOCKET s = connection->socket();
    char local[kLocalAddressCapacity];
    if (TcpLocalAddress(s, local, sizeof local) == 0) return SmtpFailed;

    ReadReply(connection);
    if (reply_[0] != '2' && Refused(connection, "connect")) return SmtpFailed;
    const char* refusedGreeting = Greet(connection, local);
    if (refusedGreeting != nullptr && Refused(connection, refusedGreeting)) return SmtpFailed;

    char user[kCredentialCapacity];
    char password[kCredentialCapacity];
    GetCredentials(user, password);
    if (user[0] != '\0' && password[0] != '\0') {
        char argument[kAuthArgumentCapacity];
        PlainAuthArgument(user, password, argument, sizeof argument);
        SecureZeroMemory(password, sizeof password);
        TcpSendFormatted(s, "AUTH PLAIN %s\r\n", argument);
        SecureZeroMemory(argument, sizeof argument);
        ReadReply(connection);
        if (reply_[0] != '2' && Refused(connection, "AUTH")) return SmtpFailed;
    }
    SecureZeroMemory(password, sizeof password);

    TcpSendFormatted(s, "MAIL FROM: <%s>\r\n", senderAddress_);
    ReadReply(connection);
    if (reply_[0] != '2' && Refused(connection, nullptr)) return SmtpFailed;

    for (const RECIPIENT* r = recipients_.get(); r->address[0] != '\0'; ++r) {
        TcpSendFormatted(s, "RCPT TO: <%s>\r\n", r->address);
        ReadReply(connection);
        if (reply_[0] == '2') {
            ++accepted_;
            continue;
        }
        char step[kCommandEchoCapacity];
        FormatBounded(step, sizeof step, "RCPT TO: <%s>", r->address);
        char shown[kReplyCapacity];
        CopyBounded(shown, reply_, sizeof shown);
        TrimRightSet(shown, "\r\n");
        Report(3, "MailServerResponse", shown, step);
        TakeReply();
    }
    if (accepted_ == 0) {
        connection->CloseAfterFailure();
        return SmtpFailed;
    }

    MailTrace("C: ", "DATA");
    TcpSendAll(s, "DATA\r\n");
    ReadReply(connection);
    if (reply_[0] != '3' && Refused(connection, "DATA")) return SmtpFailed;

    const MESSAGE_SENT sent = SendMessageWhole(s);
    if (sent == MESSAGE_SENT::kFileFailed) {
        connection->CloseAfterFailure();
        CopyBounded(response_, kFileErrorText, sizeof response_);
        return SmtpFailed;
    }
    if (sent == MESSAGE_SENT::kSendFailed) {
        // The peer takes nothing more or is gone: no reply and no graceful
        // end can come, so the connection is closed at once.
        TcpLetGo(connection->Release());
        CopyBounded(response_, kSendErrorText, sizeof response_);
        return SmtpFailed;
    }
    ReadReply(connection);
    if (reply_[0] != '2' && Refused(connection, "sending data")) return SmtpFailed;
    TakeReply();

    MailTrace("C: ", "QUIT");
    TcpSendAll(s, "QUIT\r\n");
    connection->ReadLine(reply_, sizeof reply_, action_->timeout_);
    MailTrace("S: ", reply_);
    connection->Close();
    return SmtpOk;
}

// The message and its final dot in as few segments as the batch allows; no
// final dot when it did not go out whole. The batch keeps the first failed
// send, so what follows it goes nowhere and is not reported again.
MESSAGE_SENT SEND_MAIL_RUN::SendMessageWhole(MAIL_SOCKET s) {
    MAIL_SEND_BATCH batch(s);
    SendMessageText(s);
    if (batch.failed()) return MESSAGE_SENT::kSendFailed;
    const MESSAGE_SENT attached = multipart_ ? SendAttachments(s) : MESSAGE_SENT::kWhole;
    if (attached != MESSAGE_SENT::kWhole) return attached;
    TcpSendAll(s, "\r\n.\r\n");
    return batch.Flush() == 0 ? MESSAGE_SENT::kWhole : MESSAGE_SENT::kSendFailed;
}

void SEND_MAIL_RUN::SendMessageText(MAIL_SOCKET s) {
    if (multipart_) {
        TcpSendFormatted(s,
                         "MIME-Version: 1.0\r\nContent-Type: multipart/mixed;\r\n\tboundary=\"%s\"\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n",
                         boundary_);
    } else {
        TcpSendFormatted(s, "Content-Type: text/plain;\r\n\tcharset=\"%s\"\r\n", charset_);
    }
    TcpSendFormatted(s, "From: %s <%s>\r\n", senderName_, senderAddress_);
    SendTo(s);
    SendSubject(s);
    char date[64];
    FormatDateHeader(date, sizeof date);
    TcpSendFormatted(s, "Date: %s\r\n", date);
    if (multipart_) {
        TcpSendFormatted(s,
                         "\r\n--%s\r\nContent-Type: text/plain;\r\n\tcharset=\"%s\"\r\n"
                         "Content-Transfer-Encoding: 8bit\r\n\r\n",
                         boundary_, charset_);
    } else {
        TcpSendAll(s, "\r\n");
    }
    SendBody(s);
}

void SEND_MAIL_RUN::SendTo(MAIL_SOCKET s) {
    TcpSendAll(s, "To: ");
    for (const RECIPIENT* r = recipients_.get(); r->address[0] != '\0'; ++r) {
        // r has an address and so is not the end mark, which means that r[1] exists.
        const bool more = r[1].address[0] != '\0';
        // Every recipient after the first starts a new line with a tab, which continues the
        // header: two give "To: A," and then a tabbed "B" on the next line.
        TcpSendFormatted(s, "%s%s <%s>%s", r == recipients_.get() ? "" : "\t", r->name, r->address,
                         more ? ",\r\n" : "\r\n");
    }
}

// The header line keeps its line end however long the subject is.
void SEND_MAIL_RUN::SendSubject(MAIL_SOCKET s) {
    std::unique_ptr<char[]> expanded(new (std::nothrow) char[kSubjectCapacity]);
    std::unique_ptr<char[]> encoded(new (std::nothrow) char[kSubjectCapacity]);
    std::unique_ptr<char[]> line(new (std::nothrow) char[kSubjectCapacity]);
    if (!expanded || !encoded || !line) return;
    Expand(action_->subject_, kSubjectCapacity - 1, expanded.get(), kSubjectCapacity);
    BlankLineBreaks(expanded.get());
    QEncodeHeaderText(expanded.get(), encoded.get(), kSubjectCapacity);
    // sizeof counts the terminator: 11 characters and 1 are 12, which leaves 10240 - 12 = 10228
    // for the subject.
    const int room = kSubjectCapacity - static_cast<int>(sizeof "Subject: \r\n");
    FormatBounded(line.get(), kSubjectCapacity, "Subject: %.*s\r\n", room, encoded.get());
    MailTrace("C: ", line.get());
    TcpSendAll(s, line.get());
}

void SEND_MAIL_RUN::SendDataText(MAIL_SOCKET s, MAIL_DATA_LINES* lines, const char* text) {
    const int length = static_cast<int>(strlen(text));
    std::unique_ptr<char[]> out(new (std::nothrow) char[static_cast<size_t>(MAIL_DATA_LINES::OutputBound(length)) + 1]);
    if (!out) return;
    out[lines->Convert(text, length, out.get())] = '\0';
    TcpSendAll(s, out.get());
}

void SEND_MAIL_RUN::SendBody(MAIL_SOCKET s) {
    std::unique_ptr<char[]> line(new (std::nothrow) char[kBodyLineCapacity]);
    if (!line) return;
    MAIL_DATA_LINES lines;
    const char* cursor = action_->body_ != nullptr ? action_->body_ : "";
    while (NextToken(&cursor, '\n', line.get(), kBodyLineCapacity)) {
        // Both branches give a heap copy that HEAP_TEXT owns, so it can be changed in place below.
        HEAP_TEXT expanded(context_ != nullptr ? context_->ExpandOnce(line.get())
                                               : DuplicateString(line.get()));
        // Done after the expansion, so backslash sequences inside variable values are turned as
        // well; SendDataText comes last and sees the final text.
        if (expanded && action_->escSeqs_ != 0) UnescapeBackslash(expanded.get(), '\0');
        SendDataText(s, &lines, expanded ? expanded.get() : "");
        SendDataText(s, &lines, "\r\n");
    }
}

MESSAGE_SENT SEND_MAIL_RUN::SendAttachments(MAIL_SOCKET s) {
    const char* cursor = action_->attachment_;
    char line[kAttachmentCapacity];
    while (NextToken(&cursor, '\n', line, sizeof line)) {
        // A trailing line end leaves an empty line, which names no file.
        if (line[0] == '\0') continue;
        char path[kAttachmentCapacity];
        // A refused path ends the mail before its part begins: the file is
        // never read. A path too long for the buffer is cut, as ever.
        const int expanded = context_ != nullptr ? ExpandPath(action_, context_, line, path, sizeof path) : -3;
        if (expanded == kPathRefused) return MESSAGE_SENT::kFileFailed;
        if (expanded == -3) Expand(line, kAttachmentCapacity - 1, path, sizeof path);
        if (expanded != 0 && expanded != -3) path[0] = '\0';
        BlankLineBreaks(path);
        char fileName[kAttachmentCapacity];
        CopyBounded(fileName, path, sizeof fileName);
        KeepFileName(fileName);
        char type[kMimeTypeCapacity];
        GetMimeTypeForFile(fileName, type, sizeof type);
        const bool text = CompareNoCase(type, "text/plain") == 0;
        TcpSendFormatted(s,
                         "\r\n--%s\r\nContent-Type: %s\r\nContent-Disposition: attachment; "
                         "filename=\"%s\"\r\nContent-Transfer-Encoding: %s\r\n\r\n",
                         boundary_, type, fileName, text ? "8bit" : "base64");
        const int sent = TcpSendFile(s, path, text ? 0 : 1);
        if (sent > 0) return MESSAGE_SENT::kSendFailed;
        if (sent < 0) {
            const char* key = ErrnoKeyName();
            MailTrace("AUTSCH", key);
            Report(3, "SendingFile", path, key);
            return MESSAGE_SENT::kFileFailed;
        }
    }
    TcpSendFormatted(s, "\r\n--%s--\r\n", boundary_);
    return MESSAGE_SENT::kWhole;
}

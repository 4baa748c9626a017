// The POP3 dialogue of RECEIVE-MAIL, on the service thread.
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "actions/mail_message_text.h"
#include "actions/receive_mail.h"
#include "engine/alloc_report.h"
#include "engine/run_context.h"
#include "foundation/protected_text.h"
#include "foundation/registry.h"
#include "foundation/strings.h"

namespace {

constexpr int kShortReplyCapacity = 1024;
constexpr int kLineCapacity = 10240;

struct FREE_BLOCK {
    void operator()(char* p) const { free(p); }
};

}  // namespace

ACTION_RECEIVE_MAIL::~ACTION_RECEIVE_MAIL() {
    // The run's context may be gone by now; the QUIT is reported without it.
    SetCurrentRunContext(nullptr);
    Pop3Quit(false);
    SecureZeroMemory(password_, sizeof password_);
}

void ACTION_RECEIVE_MAIL::Execute(RUN_CONTEXT* context) {
    if (state_ == StateLoggedIn) Pop3Quit(false);
    state_ = StateLoggedIn;
    ACTION::Execute(context);
    if (context != nullptr && ClearVarsFlag() != 0) context->ClearVariables();
    if (Pop3Connect() != 0) {
        if (context != nullptr) context->SetResultCode(ResultError);
        state_ = StateDone;
        return;
    }
    count_ = 0;
    skipped_ = 0;
}

void ACTION_RECEIVE_MAIL::Kill() {
    Pop3Quit(false);
    // The login is over: a later Poll must not read from a closed socket.
    state_ = StateDone;
}

int ACTION_RECEIVE_MAIL::Poll() {
    if (state_ == StateDone) return PollEnd;
    RUN_CONTEXT* context = CurrentRunContext();
    const bool outputs = context != nullptr && CreateVarsFlag() != 0;
    int got;
    // A message too large to deliver stays on the server; the next one
    // takes its turn.
    while ((got = Pop3RetrieveMail(count_ + skipped_ + 1)) == RetrieveSkipped) ++skipped_;
    if (got == RetrieveDelivered) {
        ++count_;
        if (outputs) context->SetOutputLong(Qualifier(), "MailNr", count_);
        if (context != nullptr) context->SetResultCode(ResultOk);
        if (multiExecute_ != 0) return PollMulti;
        Pop3Quit(false);
        state_ = StateDone;
        return PollEnd;
    }
    Pop3Quit(got == RetrieveFailed);
    if (outputs) context->SetOutputLong(Qualifier(), "MailNr", count_);
    if (context != nullptr) context->SetResultCode(ResultOutOfData);
    state_ = StateDone;
    return PollEnd;
}

void ACTION_RECEIVE_MAIL::GetCredentials(char* account, char* password) {
    if (account_[0] != '\0' || password_[0] != '\0') {
        CopyBounded(account, account_, kPop3AccountCapacity);
        CopyBounded(password, password_, kPop3PasswordCapacity);
        return;
    }
    ReadSettingString("Pop3server", "Account", "", account, kPop3AccountCapacity);
    ReadProtectedSetting("Pop3server", "Password", password, kPop3PasswordCapacity);
}

int ACTION_RECEIVE_MAIL::Pop3Connect() {
    WSADATA data;
    if (WSAStartup(MAKEWORD(2, 2), &data) != 0) return -1;
    socketsStarted_ = true;
    char account[kPop3AccountCapacity];
    char password[kPop3PasswordCapacity];
    GetCredentials(account, password);

    ReportRun(4, "OpenTCPConnection", CurrentRunContext());
    char local[20];
    if (connection_.Open(host_, port_) && TcpLocalAddress(socket(), local, sizeof local) == 0) {
        connection_.CloseAfterFailure();
    }
    if (!connection_.IsOpen()) {
        SecureZeroMemory(password, sizeof password);
        Pop3Quit(false);
        return -1;
    }
    MailTrace("", "Connected");

    char reply[kShortReplyCapacity];
    const char* failedStep = nullptr;
    if (ReadPop3Reply(reply, sizeof reply) != 0) {
        failedStep = "connect";
    } else {
        TcpSendFormatted(socket(), "USER %s\r\n", account);
        if (ReadPop3Reply(reply, sizeof reply) != 0) {
            failedStep = "USER";
        } else {
            TcpSendFormatted(socket(), "PASS %s\r\n", password);
            if (ReadPop3Reply(reply, sizeof reply) != 0) failedStep = "PASS";
        }
    }
    SecureZeroMemory(password, sizeof password);
    if (failedStep == nullptr) return 0;
    TrimRightSet(reply, "\r\n");
    ReportRun(3, "POP3ServerResponse", CurrentRunContext(), reply, failedStep);
    connection_.CloseAfterFailure();
    Pop3Quit(false);
    return -1;
}

// A reply that did not arrive whole counts as a refusal, so that a half
// line cannot pass for "+OK".
int ACTION_RECEIVE_MAIL::ReadPop3Reply(char* buffer, int capacity) {
    memset(buffer, 0, static_cast<size_t>(capacity));
    if (connection_.ReadLine(buffer, capacity, timeout_) == MailLineFailed) buffer[0] = '\0';
    MailTrace("S: ", buffer);
    return buffer[0] == '+' ? 0 : 1;
}

// Reads the message behind a positive RETR reply to its terminating line,
// whatever size the reply announced: a server may announce none (RFC 1939
// allows it), or a wrong one. Only a message read whole may be deleted.
ACTION_RECEIVE_MAIL::RETRIEVAL ACTION_RECEIVE_MAIL::Pop3RetrieveMail(int32_t number) {
    std::unique_ptr<char, FREE_BLOCK> line(static_cast<char*>(malloc(kLineCapacity)));
    if (!line) {
        ReportAllocFailure();
        return RetrieveFailed;
    }
    TcpSendFormatted(socket(), "RETR %d\r\n", static_cast<int>(number));
    if (ReadPop3Reply(line.get(), kLineCapacity) != 0) return RetrieveEnd;
    int32_t size = strlen(line.get()) > 4 ? ToLong(line.get() + 4) : 0;
    if (size < 0) size = 0;

    MAIL_MESSAGE_TEXT message(messageCap_);
    for (;;) {
        int32_t length = 0;
        if (connection_.ReadLine(line.get(), kLineCapacity, timeout_, &length) == MailLineFailed) break;
        if (message.Add(line.get(), static_cast<size_t>(length))) break;
    }
    if (!message.complete()) return RetrieveFailed;
    RUN_CONTEXT* context = CurrentRunContext();
    if (message.dropped()) {
        char numberText[16];
        char capText[24];
        IntToString(number, numberText, sizeof numberText);
        IntToString(static_cast<int32_t>(messageCap_), capText, sizeof capText);
        ReportRun(3, "MailTooLarge", context, numberText, capText);
        return RetrieveSkipped;
    }

    if (deleteAfter_ != 0) {
        TcpSendFormatted(socket(), "DELE %d\r\n", static_cast<int>(number));
        if (ReadPop3Reply(line.get(), kLineCapacity) != 0) {
            TrimRightSet(line.get(), "\r\n");
            ReportRun(3, "POP3ServerResponse", context, line.get(), "DELE");
            connection_.CloseAfterFailure();
            return RetrieveEnd;
        }
    }
    if (context != nullptr && CreateVarsFlag() != 0) {
        context->SetOutputLong(Qualifier(), "MailSize", size);
        context->SetOutputText(Qualifier(), "RawMail", message.text(), OriginOutside);
    }
    return RetrieveDelivered;
}

// After a failed retrieval the QUIT still goes out, so that the messages
// read whole before are deleted, but its reply is not awaited: the peer
// that stalled gets only the short drain of a failed dialogue.
void ACTION_RECEIVE_MAIL::Pop3Quit(bool afterFailure) {
    if (connection_.IsOpen()) {
        TcpSendFormatted(socket(), "QUIT\r\n");
        if (!afterFailure) {
            char reply[kShortReplyCapacity];
            ReadPop3Reply(reply, sizeof reply);
        }
        ReportRun(4, "CloseTcpConnection", CurrentRunContext());
        if (afterFailure) {
            connection_.CloseAfterFailure();
        } else {
            connection_.Close();
        }
    }
    if (socketsStarted_) {
        WSACleanup();
        socketsStarted_ = false;
    }
}

// The POP3 dialogue of RECEIVE-MAIL, on the service thread.
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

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

bool IsMessageEnd(const char* line) { return strncmp(line, ".\r\n", 3) == 0; }

}  // namespace

ACTION_RECEIVE_MAIL::~ACTION_RECEIVE_MAIL() {
    // The run's context may be gone by now; the QUIT is reported without it.
    SetCurrentRunContext(nullptr);
    Pop3Quit();
    SecureZeroMemory(password_, sizeof password_);
}

void ACTION_RECEIVE_MAIL::Execute(RUN_CONTEXT* context) {
    if (state_ == StateLoggedIn) Pop3Quit();
    state_ = StateLoggedIn;
    ACTION::Execute(context);
    if (context != nullptr && ClearVarsFlag() != 0) context->ClearVariables();
    if (Pop3Connect() != 0) {
        if (context != nullptr) context->SetResultCode(ResultError);
        state_ = StateDone;
        return;
    }
    count_ = 0;
}

void ACTION_RECEIVE_MAIL::Kill() {
    Pop3Quit();
    // The login is over: a later Poll must not read from a closed socket.
    state_ = StateDone;
}

int ACTION_RECEIVE_MAIL::Poll() {
    if (state_ == StateDone) return PollEnd;
    RUN_CONTEXT* context = CurrentRunContext();
    const bool outputs = context != nullptr && CreateVarsFlag() != 0;
    if (Pop3RetrieveMail(count_ + 1) == 0) {
        ++count_;
        if (outputs) context->SetOutputLong(Qualifier(), "MailNr", count_);
        if (context != nullptr) context->SetResultCode(ResultOk);
        if (multiExecute_ != 0) return PollMulti;
        Pop3Quit();
        state_ = StateDone;
        return PollEnd;
    }
    Pop3Quit();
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
    socket_ = TcpConnect(host_, port_);
    char local[20];
    if (socket_ != kNoMailSocket && TcpLocalAddress(socket_, local, sizeof local) == 0) {
        TcpCloseGracefully(socket_);
        socket_ = kNoMailSocket;
    }
    if (socket_ == kNoMailSocket) {
        SecureZeroMemory(password, sizeof password);
        Pop3Quit();
        return -1;
    }
    MailTrace("", "Connected");

    char reply[kShortReplyCapacity];
    const char* failedStep = nullptr;
    if (ReadPop3Reply(reply, sizeof reply) != 0) {
        failedStep = "connect";
    } else {
        TcpSendFormatted(socket_, "USER %s\r\n", account);
        if (ReadPop3Reply(reply, sizeof reply) != 0) {
            failedStep = "USER";
        } else {
            TcpSendFormatted(socket_, "PASS %s\r\n", password);
            if (ReadPop3Reply(reply, sizeof reply) != 0) failedStep = "PASS";
        }
    }
    SecureZeroMemory(password, sizeof password);
    if (failedStep == nullptr) return 0;
    TrimRightSet(reply, "\r\n");
    ReportRun(3, "POP3ServerResponse", CurrentRunContext(), reply, failedStep);
    TcpCloseGracefully(socket_);
    socket_ = kNoMailSocket;
    Pop3Quit();
    return -1;
}

// A reply that did not arrive whole counts as a refusal, so that a half
// line cannot pass for "+OK".
int ACTION_RECEIVE_MAIL::ReadPop3Reply(char* buffer, int capacity) {
    memset(buffer, 0, static_cast<size_t>(capacity));
    if (TcpReadLine(socket_, buffer, capacity, timeout_) == MailLineFailed) buffer[0] = '\0';
    MailTrace("S: ", buffer);
    return buffer[0] == '+' ? 0 : 1;
}

// Appends one piece of a message line; true when it was the end line. A
// piece that continues a line too long for the buffer is never an end line.
bool ACTION_RECEIVE_MAIL::StoreMessage(const char* line, bool* atLineStart, char* text,
                                       size_t capacity, size_t* length) {
    if (*atLineStart && IsMessageEnd(line)) return true;
    const size_t n = strlen(line);
    *atLineStart = n > 0 && line[n - 1] == '\n';
    const size_t room = capacity - 1 - *length;
    const size_t take = n < room ? n : room;
    memcpy(text + *length, line, take);
    *length += take;
    text[*length] = '\0';
    return false;
}

int ACTION_RECEIVE_MAIL::Pop3RetrieveMail(int32_t number) {
    std::unique_ptr<char, FREE_BLOCK> line(static_cast<char*>(malloc(kLineCapacity)));
    if (!line) {
        ReportAllocFailure();
        return -1;
    }
    TcpSendFormatted(socket_, "RETR %d\r\n", static_cast<int>(number));
    if (ReadPop3Reply(line.get(), kLineCapacity) != 0) return -1;
    int32_t size = strlen(line.get()) > 4 ? ToLong(line.get() + 4) : 0;
    if (size < 0) size = 0;

    // The size comes from the server: one it cannot have ends the
    // retrieval rather than the process.
    const size_t capacity = static_cast<size_t>(size) + 1;
    std::unique_ptr<char, FREE_BLOCK> text(static_cast<char*>(calloc(capacity, 1)));
    if (!text) {
        ReportAllocFailure();
        return 1;
    }
    size_t length = 0;
    bool atLineStart = true;
    bool whole = false;
    for (;;) {
        int got = TcpReadLine(socket_, line.get(), kLineCapacity, timeout_);
        if (got == MailLineFailed) break;
        if (StoreMessage(line.get(), &atLineStart, text.get(), capacity, &length)) {
            whole = true;
            break;
        }
    }

    if (whole && deleteAfter_ != 0) {
        TcpSendFormatted(socket_, "DELE %d\r\n", static_cast<int>(number));
        if (ReadPop3Reply(line.get(), kLineCapacity) != 0) {
            TrimRightSet(line.get(), "\r\n");
            ReportRun(3, "POP3ServerResponse", CurrentRunContext(), line.get(), "DELE");
            TcpCloseGracefully(socket_);
            socket_ = kNoMailSocket;
            return -1;
        }
    }
    RUN_CONTEXT* context = CurrentRunContext();
    if (context != nullptr && CreateVarsFlag() != 0) {
        context->SetOutputLong(Qualifier(), "MailSize", size);
        context->SetOutputText(Qualifier(), "RawMail", text.get(), OriginOutside);
    }
    return whole ? 0 : 1;
}

void ACTION_RECEIVE_MAIL::Pop3Quit() {
    if (socket_ != kNoMailSocket) {
        TcpSendFormatted(socket_, "QUIT\r\n");
        char reply[kShortReplyCapacity];
        ReadPop3Reply(reply, sizeof reply);
        ReportRun(4, "CloseTcpConnection", CurrentRunContext());
        TcpCloseGracefully(socket_);
        socket_ = kNoMailSocket;
    }
    if (socketsStarted_) {
        WSACleanup();
        socketsStarted_ = false;
    }
}

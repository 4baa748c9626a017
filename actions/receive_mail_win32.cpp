// The POP3 dialogue of RECEIVE-MAIL, on the action's worker.
#include <winsock2.h>
#include <windows.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "actions/mail_connection.h"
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

enum RETRIEVAL {
    RetrieveDelivered,  // read whole, deleted when asked, outputs in the record
    RetrieveEnd,        // RETR or DELE refused: the login ends
    RetrieveFailed,     // cut off or timed out: neither delivered nor deleted
    RetrieveSkipped,    // read whole but over the cap: left on the server
    RetrieveBroken,     // bytes behind the message's end: the framing is lost
};

}  // namespace

// One login, from the connection to QUIT. Its reports go without the run
// context, which Poll writes on the service thread meanwhile, and none goes
// out once the stop was asked for.
class RECEIVE_MAIL_RUN {
public:
    RECEIVE_MAIL_RUN(ACTION_RECEIVE_MAIL* action, WORKER_TIE* tie) : action_(action), tie_(tie) {}
    ~RECEIVE_MAIL_RUN();
    RECEIVE_MAIL_RUN(const RECEIVE_MAIL_RUN&) = delete;
    RECEIVE_MAIL_RUN& operator=(const RECEIVE_MAIL_RUN&) = delete;

    void Run();
    // The stop let go of the worker while it connected: the object is no
    // longer the run's to touch.
    bool LetGo() const { return letGo_; }

private:
    // Through the tie, which the worker may read while it is out of the
    // object and after the object went.
    static bool StopCheck(void* tie) { return static_cast<WORKER_TIE*>(tie)->StopAsked(); }
    bool Stopped() const { return action_->StopRequested(); }
    void Report(int level, const char* key, const char* i1 = nullptr, const char* i2 = nullptr) {
        if (!Stopped()) action_->ReportRun(level, key, nullptr, i1, i2);
    }
    bool Outputs() const { return action_->CreateVarsFlag() != 0; }

    void Deliver();
    void EndLoginOfOneMail();
    bool Login();
    void GetCredentials(char* account, char* password);
    RETRIEVAL Retrieve(int32_t number, OUTPUT_RECORD* record);
    void Quit(bool afterFailure);
    int ReadReply(char* buffer, int capacity);

    ACTION_RECEIVE_MAIL* action_;
    WORKER_TIE* tie_;
    bool letGo_ = false;
    MAIL_CONNECTION connection_;
    bool socketsStarted_ = false;
    int32_t count_ = 0;
    // Messages left on the server in this login for their size.
    int32_t skipped_ = 0;
};

RECEIVE_MAIL_RUN::~RECEIVE_MAIL_RUN() {
    // A login that ends here was stopped or failed: no QUIT, so the server
    // deletes nothing of it.
    connection_.CloseAfterFailure();
    if (socketsStarted_) WSACleanup();
}

void RECEIVE_MAIL_RUN::Run() {
    MAIL_STOP_SCOPE stopScope(&RECEIVE_MAIL_RUN::StopCheck, tie_);
    // A command waits for room no longer than a reply may take.
    MAIL_SEND_LIMIT_SCOPE sendLimit(action_->timeout_);
    WSADATA data;
    socketsStarted_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
    if (!socketsStarted_ || !Login()) {
        if (!letGo_ && !Stopped()) action_->FinalRecord()->SetResultCode(ResultError);
    } else {
        Deliver();
    }
    // Inside the stop scope, so that a stopped login's close waits for
    // nothing.
    connection_.CloseAfterFailure();
}

// With MultiExecute each mail is one record, and the next is fetched once
// the run has taken it; without, the first mail comes with the end.
void RECEIVE_MAIL_RUN::Deliver() {
    const bool each = action_->multiExecute_ != 0;
    OUTPUT_RECORD* final = action_->FinalRecord();
    for (;;) {
        OUTPUT_RECORD* record = each ? action_->NextRecord() : final;
        if (record == nullptr) return;
        RETRIEVAL got;
        while ((got = Retrieve(count_ + skipped_ + 1, record)) == RetrieveSkipped) ++skipped_;
        if (Stopped()) return;
        if (got == RetrieveBroken) {
            // No QUIT: the server deletes nothing of this login.
            connection_.CloseAfterFailure();
            final->SetResultCode(ResultError);
            return;
        }
        if (got != RetrieveDelivered) {
            // The QUIT deletes what this login read whole: only once the
            // runs of those mails are done.
            if (action_->deleteAfter_ != 0 && each && !action_->WaitForRecordRuns(0)) return;
            Quit(got == RetrieveFailed);
            if (Outputs()) final->SetLong(action_->Qualifier(), "MailNr", count_);
            final->SetResultCode(ResultOutOfData);
            return;
        }
        ++count_;
        if (Outputs()) record->SetLong(action_->Qualifier(), "MailNr", count_);
        record->SetResultCode(ResultOk);
        if (!each) {
            EndLoginOfOneMail();
            return;
        }
        action_->DeliverRecord();
        if (!action_->WaitUntilTaken(static_cast<uint32_t>(count_))) return;
        if (!action_->WaitForRecordRuns(ACTION_RECEIVE_MAIL::kRunsBeforeNextMail - 1)) return;
    }
}

// The one mail of a run without MultiExecute comes with the worker's end,
// and a deleted one is gone from the server at QUIT: so the QUIT waits until
// every run that the end starts has ended (EndLineage), and a stop before
// then deletes nothing. The login, with its share of Windows Sockets, goes
// to the action.
void RECEIVE_MAIL_RUN::EndLoginOfOneMail() {
    if (action_->deleteAfter_ == 0 || !connection_.IsOpen()) {
        Quit(false);
        return;
    }
    action_->HoldLogin(connection_.Release(), socketsStarted_);
    socketsStarted_ = false;
}

void RECEIVE_MAIL_RUN::GetCredentials(char* account, char* password) {
    if (action_->account_[0] != '\0' || action_->password_[0] != '\0') {
        CopyBounded(account, action_->account_, kPop3AccountCapacity);
        CopyBounded(password, action_->password_, kPop3PasswordCapacity);
        return;
    }
    ReadSettingString("Pop3server", "Account", "", account, kPop3AccountCapacity);
    ReadProtectedSetting("Pop3server", "Password", password, kPop3PasswordCapacity);
}

bool RECEIVE_MAIL_RUN::Login() {
    char account[kPop3AccountCapacity];
    char password[kPop3PasswordCapacity];
    GetCredentials(account, password);

    Report(4, "OpenTCPConnection");
    // Neither the name lookup nor the connect sees a stop: the worker steps
    // out of the object with its own copy of the host, and may be let go
    // with the socket and its share of Windows Sockets, which it then ends.
    char host[kPop3HostCapacity];
    CopyBounded(host, action_->host_, sizeof host);
    const int32_t port = action_->port_;
    tie_->StepOut();
    const bool opened = connection_.Open(host, port);
    if (!tie_->StepIn()) {
        letGo_ = true;
        SecureZeroMemory(password, sizeof password);
        return false;
    }
    char local[20];
    if (opened && TcpLocalAddress(connection_.socket(), local, sizeof local) == 0) {
        connection_.CloseAfterFailure();
    }
    if (!connection_.IsOpen()) {
        SecureZeroMemory(password, sizeof password);
        return false;
    }
    MailTrace("", "Connected");

    const MAIL_SOCKET s = connection_.socket();
    char reply[kShortReplyCapacity];
    const char* failedStep = nullptr;
    if (ReadReply(reply, sizeof reply) != 0) {
        failedStep = "connect";
    } else {
        TcpSendFormatted(s, "USER %s\r\n", account);
        if (ReadReply(reply, sizeof reply) != 0) {
            failedStep = "USER";
        } else {
            TcpSendFormatted(s, "PASS %s\r\n", password);
            if (ReadReply(reply, sizeof reply) != 0) failedStep = "PASS";
        }
    }
    SecureZeroMemory(password, sizeof password);
    if (failedStep == nullptr) return true;
    TrimRightSet(reply, "\r\n");
    Report(3, "POP3ServerResponse", reply, failedStep);
    connection_.CloseAfterFailure();
    return false;
}

// A reply that did not arrive whole counts as a refusal, so that a half
// line cannot pass for "+OK".
int RECEIVE_MAIL_RUN::ReadReply(char* buffer, int capacity) {
    if (connection_.ReadLine(buffer, capacity, action_->timeout_) == MailLineFailed) buffer[0] = '\0';
    MailTrace("S: ", buffer);
    return buffer[0] == '+' ? 0 : 1;
}

// Reads the message behind a positive RETR reply to its terminating line,
// whatever size the reply announced: a server may announce none (RFC 1939
// allows it), or a wrong one. Only a message read whole may be deleted.
RETRIEVAL RECEIVE_MAIL_RUN::Retrieve(int32_t number, OUTPUT_RECORD* record) {
    std::unique_ptr<char, FREE_BLOCK> line(static_cast<char*>(malloc(kLineCapacity)));
    if (!line) {
        ReportAllocFailure();
        return RetrieveFailed;
    }
    const MAIL_SOCKET s = connection_.socket();
    TcpSendFormatted(s, "RETR %d\r\n", static_cast<int>(number));
    if (ReadReply(line.get(), kLineCapacity) != 0) return RetrieveEnd;
    int32_t size = strlen(line.get()) > 4 ? ToLong(line.get() + 4) : 0;
    if (size < 0) size = 0;

    MAIL_MESSAGE_TEXT message(action_->messageCap_);
    for (;;) {
        int32_t length = 0;
        if (connection_.ReadLine(line.get(), kLineCapacity, action_->timeout_, &length) == MailLineFailed) break;
        if (message.Add(line.get(), static_cast<size_t>(length))) break;
    }
    if (!message.complete()) return RetrieveFailed;
    // The server sends nothing of its own between a message's end and the
    // next command: bytes there mean the end was read where the message
    // went on, and an answer read next would not be the one to DELE.
    if (connection_.HasBytesWaiting()) {
        char numberText[16];
        IntToString(number, numberText, sizeof numberText);
        Report(3, "MailFramingBroken", numberText);
        return RetrieveBroken;
    }
    if (message.dropped()) {
        char numberText[16];
        char capText[24];
        IntToString(number, numberText, sizeof numberText);
        IntToString(static_cast<int32_t>(action_->messageCap_), capText, sizeof capText);
        Report(3, "MailTooLarge", numberText, capText);
        return RetrieveSkipped;
    }

    if (action_->deleteAfter_ != 0) {
        TcpSendFormatted(s, "DELE %d\r\n", static_cast<int>(number));
        if (ReadReply(line.get(), kLineCapacity) != 0) {
            TrimRightSet(line.get(), "\r\n");
            Report(3, "POP3ServerResponse", line.get(), "DELE");
            connection_.CloseAfterFailure();
            return RetrieveEnd;
        }
    }
    if (Outputs()) {
        record->SetLong(action_->Qualifier(), "MailSize", size);
        if (record->SetText(action_->Qualifier(), "RawMail", message.text(), OriginOutside) == -2) {
            ReportAllocFailure();
        }
    }
    return RetrieveDelivered;
}

// After a failed retrieval the QUIT still goes out, so that the messages
// read whole before are deleted, but its reply is not awaited: the peer
// that stalled gets only the short drain of a failed dialogue.
void RECEIVE_MAIL_RUN::Quit(bool afterFailure) {
    if (!connection_.IsOpen()) return;
    TcpSendFormatted(connection_.socket(), "QUIT\r\n");
    if (!afterFailure) {
        char reply[kShortReplyCapacity];
        ReadReply(reply, sizeof reply);
    }
    Report(4, "CloseTcpConnection");
    if (afterFailure) {
        connection_.CloseAfterFailure();
    } else {
        connection_.Close();
    }
}

ACTION_RECEIVE_MAIL::~ACTION_RECEIVE_MAIL() {
    EndWorkerAndRecords();
    DropHeldLogin();
    if (mailTaken_ != nullptr) CloseHandle(static_cast<HANDLE>(mailTaken_));
    SecureZeroMemory(password_, sizeof password_);
}

void ACTION_RECEIVE_MAIL::HoldLogin(MAIL_SOCKET socket, bool socketsStarted) {
    heldLogin_ = socket;
    heldSockets_ = socketsStarted;
}

void ACTION_RECEIVE_MAIL::EndHeldLogin(bool quit) {
    quitAfterEndRuns_ = false;
    if (heldLogin_ == kNoMailSocket) return;
    if (quit) {
        TcpSendAndLetGo(heldLogin_, "QUIT\r\n");
        ReportRun(4, "CloseTcpConnection", nullptr);
    } else {
        TcpLetGo(heldLogin_);
    }
    heldLogin_ = kNoMailSocket;
    if (heldSockets_) WSACleanup();
    heldSockets_ = false;
}

void ACTION_RECEIVE_MAIL::Execute(RUN_CONTEXT* context) {
    DropHeldLogin();
    RecordLineage()->SetEmptiedHook(&ACTION_RECEIVE_MAIL::EndRunsFreed, this);
    if (context != nullptr && ClearVarsFlag() != 0) context->ClearVariables();
    mailsTaken_.store(0, std::memory_order_release);
    if (mailTaken_ == nullptr) mailTaken_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (mailTaken_ != nullptr) ResetEvent(static_cast<HANDLE>(mailTaken_));
    THREADED_RECORDS::Execute(context);
}

void ACTION_RECEIVE_MAIL::Kill() {
    EndWorkerAndRecords();
    DropHeldLogin();
}

int ACTION_RECEIVE_MAIL::Poll() {
    const int state = THREADED_RECORDS::Poll();
    if (state == PollMulti) {
        mailsTaken_.fetch_add(1, std::memory_order_acq_rel);
        if (mailTaken_ != nullptr) SetEvent(static_cast<HANDLE>(mailTaken_));
    }
    return state;
}

RUN_LINEAGE* ACTION_RECEIVE_MAIL::EndLineage() {
    // Only a login held after the worker's end waits; it is read here, on
    // the service thread, after Poll has seen that end.
    if (heldLogin_ == kNoMailSocket) return nullptr;
    quitAfterEndRuns_ = true;
    RecordLineage()->Hold();
    return RecordLineage();
}

void ACTION_RECEIVE_MAIL::EndRunsFreed(void* self) {
    ACTION_RECEIVE_MAIL* action = static_cast<ACTION_RECEIVE_MAIL*>(self);
    // Every run that the mail started has ended: the server may delete it.
    if (action->quitAfterEndRuns_) action->EndHeldLogin(true);
}

bool ACTION_RECEIVE_MAIL::WaitUntilTaken(uint32_t delivered) {
    for (;;) {
        if (StopRequested()) return false;
        if (mailsTaken_.load(std::memory_order_acquire) >= delivered) return true;
        // Without the event the worker still sees the take, a little later.
        if (mailTaken_ == nullptr) {
            if (PauseUnlessStopped(1)) return false;
            continue;
        }
        HANDLE waits[2] = {static_cast<HANDLE>(mailTaken_), static_cast<HANDLE>(StopEvent())};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    }
}

bool ACTION_RECEIVE_MAIL::WaitForRecordRuns(int32_t most) {
    while (RecordLineage()->Open() > most) {
        if (PauseUnlessStopped(kRunsPollMs)) return false;
    }
    return !StopRequested();
}

int ACTION_RECEIVE_MAIL::RunWorker() {
    // The run's connection and reader are too large for a worker's stack.
    std::unique_ptr<RECEIVE_MAIL_RUN> run(new (std::nothrow) RECEIVE_MAIL_RUN(this, WorkerTie()));
    if (!run) {
        ReportAllocFailure();
        FinalRecord()->SetResultCode(ResultError);
        return PollEnd;
    }
    run->Run();
    const bool letGo = run->LetGo();
    run.reset();
    return letGo ? kWorkerLetGo : PollEnd;
}

// RECEIVE-MAIL: logs in to a POP3 server and delivers the mailbox's
// messages, each as one record of the run (one PollMulti), deleting each
// message read whole on the server when asked to. The deletions take
// effect at QUIT, which waits until every run that the login's records
// started has ended, so a mail is gone from the server only once its runs
// are done; a stop before then deletes nothing, and the mails come again. The dialogue runs on the
// action's worker, so the other task pools run on while a server is slow or
// silent, and a stop ends it at once without QUIT: the server then keeps
// every message of that login.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "actions/mail_message_text.h"
#include "actions/mail_socket.h"
#include "actions/threaded_records.h"

enum RECEIVE_MAIL_ATTRIBUTE_ID {
    ReceiveMailAttrHost = 150,
    ReceiveMailAttrPort = 151,
    ReceiveMailAttrAccount = 152,
    ReceiveMailAttrPassword = 153,
    ReceiveMailAttrMultiExecute = 154,
    ReceiveMailAttrTimeout = 155,
    ReceiveMailAttrDeleteAfter = 156,
};

constexpr int kPop3HostCapacity = 100;
constexpr int kPop3AccountCapacity = 100;
constexpr int kPop3PasswordCapacity = 50;

class ACTION_RECEIVE_MAIL : public THREADED_RECORDS {
public:
    explicit ACTION_RECEIVE_MAIL(OBJECT_OWNER* owner);
    ~ACTION_RECEIVE_MAIL() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    // Applies ClearVars, then starts the worker.
    void Execute(RUN_CONTEXT* context) override;
    // Ends the worker and its login without QUIT; no report.
    void Kill() override;
    void ListOutputVariables(char* buffer, int capacity) override;
    int Poll() override;
    // Without MultiExecute the one mail's deletion waits for the runs of the
    // run's end: the held login joins them here and sends its QUIT once the
    // last of them is freed.
    RUN_LINEAGE* EndLineage() override;

    // Unfinished runs of the login's records below which the next mail is
    // fetched: each holds its own copy of a mail of up to the cap.
    static constexpr int32_t kRunsBeforeNextMail = 4;
    static constexpr uint32_t kRunsPollMs = 5;

    // Messages larger than this are left on the server; tests lower it.
    void SetMessageCapForTesting(size_t cap) { messageCap_ = cap; }

protected:
    int RunWorker() override;

private:
    friend class RECEIVE_MAIL_RUN;

    // Worker side: waits until Poll has handed the mails delivered so far
    // to the run; false when the stop was asked for first.
    bool WaitUntilTaken(uint32_t delivered);
    // Worker side: waits while more than `most` runs that the login's
    // records started are unfinished; false when the stop came first.
    bool WaitForRecordRuns(int32_t most);

    // Worker side, at its end: the login whose QUIT waits for the runs of
    // the run's end.
    void HoldLogin(MAIL_SOCKET socket, bool socketsStarted);
    // Service thread: QUIT without waiting for the reply, or no QUIT, so
    // that the server keeps the mail.
    void EndHeldLogin(bool quit);
    void DropHeldLogin() { EndHeldLogin(false); }
    // Service thread: the end's runs are all freed.
    static void EndRunsFreed(void* self);

    int32_t port_ = 110;
    int32_t multiExecute_ = 1;
    int32_t timeout_ = 10;
    int32_t deleteAfter_ = 1;
    char host_[kPop3HostCapacity] = "";
    char account_[kPop3AccountCapacity] = "";
    char password_[kPop3PasswordCapacity] = "";
    size_t messageCap_ = MAIL_MESSAGE_TEXT::kDefaultCap;
    // Mails Poll has handed to the run in this one, and the event it sets
    // each time: the worker fetches the next mail only then, so at most one
    // mail waits in memory and no QUIT deletes a mail the run has not had.
    std::atomic<uint32_t> mailsTaken_{0};
    void* mailTaken_ = nullptr;
    // Written by the worker before its end is stored, read after it.
    MAIL_SOCKET heldLogin_ = kNoMailSocket;
    bool heldSockets_ = false;
    // Service thread: the held login waits for the runs of the end, which
    // EndLineage handed out once the worker had ended.
    bool quitAfterEndRuns_ = false;
};

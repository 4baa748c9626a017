// RECEIVE-MAIL: logs in to a POP3 server and delivers the mailbox's
// messages one per Poll, on the service thread, deleting each fetched
// message on the server when asked to.
#pragma once

#include <cstddef>
#include <cstdint>

#include "actions/action.h"
#include "actions/mail_connection.h"
#include "actions/mail_message_text.h"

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

class ACTION_RECEIVE_MAIL : public ACTION {
public:
    explicit ACTION_RECEIVE_MAIL(OBJECT_OWNER* owner);
    ~ACTION_RECEIVE_MAIL() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int SaveToElement(XML_ELEMENT* element) override;
    int Reset() override;
    void Execute(RUN_CONTEXT* context) override;
    void Kill() override;
    void ListOutputVariables(char* buffer, int capacity) override;
    int Poll() override;

    // Messages larger than this are left on the server; tests lower it.
    void SetMessageCapForTesting(size_t cap) { messageCap_ = cap; }

private:
    enum { StateDone = 1, StateLoggedIn = 3 };
    enum RETRIEVAL {
        RetrieveDelivered,  // read whole, deleted when asked, outputs set
        RetrieveEnd,        // RETR or DELE refused: the login ends
        RetrieveFailed,     // cut off or timed out: neither delivered nor deleted
        RetrieveSkipped,    // read whole but over the cap: left on the server
    };

    int Pop3Connect();
    RETRIEVAL Pop3RetrieveMail(int32_t number);
    void Pop3Quit(bool afterFailure);
    int ReadPop3Reply(char* buffer, int capacity);
    void GetCredentials(char* account, char* password);
    MAIL_SOCKET socket() const { return connection_.socket(); }

    int32_t port_ = 110;
    int32_t multiExecute_ = 1;
    int32_t timeout_ = 10;
    int32_t deleteAfter_ = 1;
    char host_[kPop3HostCapacity] = "";
    char account_[kPop3AccountCapacity] = "";
    char password_[kPop3PasswordCapacity] = "";
    int32_t count_ = 0;
    // Messages left on the server in this login for their size.
    int32_t skipped_ = 0;
    size_t messageCap_ = MAIL_MESSAGE_TEXT::kDefaultCap;
    MAIL_CONNECTION connection_;
    int32_t state_ = StateDone;
    // A login's start of Windows Sockets that its end has yet to match.
    bool socketsStarted_ = false;
};

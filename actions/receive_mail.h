// RECEIVE-MAIL: logs in to a POP3 server and delivers the mailbox's
// messages one per Poll, on the service thread, deleting each fetched
// message on the server when asked to.
#pragma once

#include <cstdint>

#include "actions/action.h"
#include "actions/mail_socket.h"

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

private:
    enum { StateDone = 1, StateLoggedIn = 3 };

    int Pop3Connect();
    int Pop3RetrieveMail(int32_t number);
    void Pop3Quit();
    int ReadPop3Reply(char* buffer, int capacity);
    void GetCredentials(char* account, char* password);
    bool StoreMessage(const char* line, bool* atLineStart, char* text, size_t capacity,
                      size_t* length);

    int32_t port_ = 110;
    int32_t multiExecute_ = 1;
    int32_t timeout_ = 10;
    int32_t deleteAfter_ = 1;
    char host_[kPop3HostCapacity] = "";
    char account_[kPop3AccountCapacity] = "";
    char password_[kPop3PasswordCapacity] = "";
    int32_t count_ = 0;
    MAIL_SOCKET socket_ = kNoMailSocket;
    int32_t state_ = StateDone;
    // A login's start of Windows Sockets that its end has yet to match.
    bool socketsStarted_ = false;
};

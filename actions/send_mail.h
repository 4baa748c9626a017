// SEND-MAIL: sends one mail over SMTP to a list of recipients, optionally
// with file attachments, on a worker thread, and tells how many recipients
// the server accepted. It speaks SMTP itself over the mail sockets.
#pragma once

#include <cstdint>

#include "actions/action.h"
#include "actions/threaded_action.h"

enum SEND_MAIL_ATTRIBUTE_ID {
    SendMailAttrBody = 300,
    SendMailAttrSubject = 301,
    SendMailAttrServer = 302,
    SendMailAttrPort = 303,
    SendMailAttrSender = 304,
    SendMailAttrUserId = 305,
    SendMailAttrPassword = 306,
    SendMailAttrTimeout = 307,
    SendMailAttrAttachment = 308,
    SendMailAttrCode = 309,
    SendMailAttrEscSeqs = 310,
};

extern const LIST_ATTRIBUTE SendMailRecipientsList;

constexpr int kMailCharsetCapacity = 50;

class ACTION_SEND_MAIL : public THREADED_ACTION {
public:
    explicit ACTION_SEND_MAIL(OBJECT_OWNER* owner);
    ~ACTION_SEND_MAIL() override;

    int GetAttributeText(int32_t id, char* buffer, int capacity) override;
    int SetAttributeByName(const char* name, const char* text) override;
    int SetAttributeText(int32_t id, const char* text) override;
    int LoadFromElement(XML_ELEMENT* element) override;
    int SaveToElement(XML_ELEMENT* element) override;
    void ListOutputVariables(char* buffer, int capacity) override;

protected:
    int RunWorker() override;

private:
    friend class SEND_MAIL_RUN;

    char code_[kMailCharsetCapacity] = "iso-8859-1";
    char* attachment_ = nullptr;
    char* body_ = nullptr;
    char* subject_ = nullptr;
    char* sender_ = nullptr;
    char* recipients_ = nullptr;
    char* server_ = nullptr;
    char* userId_ = nullptr;
    char* password_ = nullptr;
    int32_t port_ = 25;
    int32_t timeout_ = 10;
    int32_t escSeqs_ = 1;
};

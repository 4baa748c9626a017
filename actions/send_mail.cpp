/*
 * Holds the settings of a mail to be sent and moves them between text, stored fields and XML.
 * Reading and setting attributes ask the base class first and go on only at AttributeUnknown;
 * plain attributes pass through kSendMailTable by name and a switch by id. The recipients are a
 * nested list and have their own load and save step after the base class's. Texts are owned copies
 * that the destructor releases and the worker reads during a run.
 */
#include "actions/send_mail.h"

#include <cstring>
#include <initializer_list>

#include "engine/keywords.h"
#include "foundation/scrambler.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

const ATTRIBUTE_ENTRY kSendMailTable[] = {
    {"Attachment", SendMailAttrAttachment, AttributeAsChild},
    {"Body", SendMailAttrBody, AttributeAsChild},
    {"Code", SendMailAttrCode, AttributeAsChild},
    {"EscSeqs", SendMailAttrEscSeqs, AttributeAsChild},
    {"Password", SendMailAttrPassword, AttributeAsChild},
    {"Port", SendMailAttrPort, AttributeAsChild},
    {"Sender", SendMailAttrSender, AttributeAsChild},
    {"Server", SendMailAttrServer, AttributeAsChild},
    {"Subject", SendMailAttrSubject, AttributeAsChild},
    {"Timeout", SendMailAttrTimeout, AttributeAsChild},
    {"UserId", SendMailAttrUserId, AttributeAsChild},
};
constexpr int kSendMailTableCount = sizeof kSendMailTable / sizeof kSendMailTable[0];
constexpr int kKeyWordCapacity = 100;

}  // namespace

// recipients_ keeps the list as one text, a line for each recipient with address and name parted
// by a tab, which is the form BuildRecipients takes apart.
const LIST_ATTRIBUTE SendMailRecipientsList = {"RECIPIENTS", "RECIP", "Address\tName"};

ACTION_SEND_MAIL::ACTION_SEND_MAIL(OBJECT_OWNER* owner) : THREADED_ACTION(owner) {
    SetRunsOneAtATime();
}

ACTION_SEND_MAIL::~ACTION_SEND_MAIL() {
    // code_ is not in this list because it is an array inside the object.
    for (char* text : {attachment_, body_, subject_, sender_, recipients_, server_, userId_})
        ReleaseString(text);
    // The zeros go in before the release, while the memory still belongs to this object; strlen
    // needs the null check.
    if (password_ != nullptr) memset(password_, 0, strlen(password_));
    ReleaseString(password_);
}

int ACTION_SEND_MAIL::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = THREADED_ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case SendMailAttrBody: CopyBounded(buffer, body_, capacity); return 0;
    case SendMailAttrSubject: CopyBounded(buffer, subject_, capacity); return 0;
    case SendMailAttrServer: CopyBounded(buffer, server_, capacity); return 0;
    case SendMailAttrSender: CopyBounded(buffer, sender_, capacity); return 0;
    case SendMailAttrUserId: CopyBounded(buffer, userId_, capacity); return 0;
    case SendMailAttrAttachment: CopyBounded(buffer, attachment_, capacity); return 0;
    case SendMailAttrCode: CopyBounded(buffer, code_, capacity); return 0;
    // The password has a read path of its own; the other texts are copied out as stored.
    case SendMailAttrPassword: GetPasswordAttribute(password_, buffer, capacity); return 0;
    case SendMailAttrPort: IntToString(port_, buffer, capacity); return 0;
    case SendMailAttrTimeout: IntToString(timeout_, buffer, capacity); return 0;
    case SendMailAttrEscSeqs: IntToString(escSeqs_, buffer, capacity); return 0;
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_SEND_MAIL::SetAttributeByName(const char* name, const char* text) {
    int result = THREADED_ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kSendMailTable, kSendMailTableCount, name, text);
}

int ACTION_SEND_MAIL::SetAttributeText(int32_t id, const char* text) {
    int result = THREADED_ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case SendMailAttrBody: return StoreText(&body_, text);
    case SendMailAttrSubject: return StoreText(&subject_, text);
    case SendMailAttrServer: return StoreText(&server_, text);
    case SendMailAttrSender: return StoreText(&sender_, text);
    case SendMailAttrUserId: return StoreText(&userId_, text);
    case SendMailAttrAttachment: return StoreText(&attachment_, text);
    // Longer names are cut to the 49 characters that fit beside the terminator.
    case SendMailAttrCode: CopyBounded(code_, text, sizeof code_); return 0;
    // The text arrives scrambled and is unscrambled in place in the stored copy, so password_
    // holds the plain form that GetCredentials uses. If storing fails, the function returns before
    // the scrambler touches password_.
    case SendMailAttrPassword: {
        result = StoreText(&password_, text);
        if (result != 0) return result;
        char keyWord[kKeyWordCapacity];
        GetScramblerKeyWord(keyWord, sizeof keyWord);
        UnscramblePassword(keyWord, password_);
        return 0;
    }
    case SendMailAttrPort: port_ = ToLong(text); return 0;
    case SendMailAttrTimeout: timeout_ = ToLong(text); return 0;
    case SendMailAttrEscSeqs: escSeqs_ = ToLong(text); return 0;
    default: return AttributeUnknown;
    }
}

int ACTION_SEND_MAIL::LoadFromElement(XML_ELEMENT* element) {
    int result = THREADED_ACTION::LoadFromElement(element);
    // A negative result ends the load before the recipients are read.
    if (result < 0) return result;
    return LoadListAttribute(element, SendMailRecipientsList, &recipients_);
}

int ACTION_SEND_MAIL::SaveToElement(XML_ELEMENT* element) {
    element->SetName("SEND-MAIL");
    int result = THREADED_ACTION::SaveToElement(element);
    if (result < 0) return result;
    result = SaveAttributeTable(element, kSendMailTable, kSendMailTableCount);
    if (result < 0) return result;
    // The list goes last, after the base class's part and the table's rows, and its result is the
    // result of the whole save.
    return SaveListAttribute(element, SendMailRecipientsList, recipients_);
}

void ACTION_SEND_MAIL::ListOutputVariables(char* buffer, int capacity) {
    // The calls below add to the text already there, so it has to start empty.
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "ServerResponse", VarLong);
    AppendOutputVariable(buffer, capacity, "TotalRecipients", VarLong);
    AppendOutputVariable(buffer, capacity, "SuccRecipients", VarLong);
}

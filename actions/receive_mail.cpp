/*
 * Carries the action's mail settings between text, XML and the fields that the worker's login
 * reads. Each getter and setter asks ACTION first and goes on only when it answers
 * AttributeUnknown, so an id or name the base class knows never reaches the code here. Setting by
 * name and saving share one table, so a value is saved under the name that finds it again.
 */
#include "actions/receive_mail.h"

#include "engine/keywords.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

// A new setting needs a row here and a case in both switches; without the row it can be set by id,
// but is neither found by name nor saved.
const ATTRIBUTE_ENTRY kReceiveMailTable[] = {
    {"Account", ReceiveMailAttrAccount, AttributeAsChild},
    {"DeleteAfter", ReceiveMailAttrDeleteAfter, AttributeAsChild},
    {"Host", ReceiveMailAttrHost, AttributeAsChild},
    {"MultiExecute", ReceiveMailAttrMultiExecute, AttributeAsChild},
    {"Password", ReceiveMailAttrPassword, AttributeAsChild},
    {"Port", ReceiveMailAttrPort, AttributeAsChild},
    {"Timeout", ReceiveMailAttrTimeout, AttributeAsChild},
};
constexpr int kReceiveMailTableCount = sizeof kReceiveMailTable / sizeof kReceiveMailTable[0];

}  // namespace

ACTION_RECEIVE_MAIL::ACTION_RECEIVE_MAIL(OBJECT_OWNER* owner) : THREADED_RECORDS(owner) {}

int ACTION_RECEIVE_MAIL::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case ReceiveMailAttrHost: CopyBounded(buffer, host_, capacity); return 0;
    case ReceiveMailAttrAccount: CopyBounded(buffer, account_, capacity); return 0;
    // password_ holds the plain text that PASS sends, so it is handed out in the form
    // GetPasswordAttribute makes, which SetAttributeText takes back.
    case ReceiveMailAttrPassword: GetPasswordAttribute(password_, buffer, capacity); return 0;
    case ReceiveMailAttrPort: IntToString(port_, buffer, capacity); return 0;
    case ReceiveMailAttrMultiExecute: IntToString(multiExecute_, buffer, capacity); return 0;
    case ReceiveMailAttrTimeout: IntToString(timeout_, buffer, capacity); return 0;
    case ReceiveMailAttrDeleteAfter: IntToString(deleteAfter_, buffer, capacity); return 0;
    // Emptied so that a caller who ignores the result does not read old text.
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_RECEIVE_MAIL::SetAttributeByName(const char* name, const char* text) {
    int result = ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kReceiveMailTable, kReceiveMailTableCount, name, text);
}

int ACTION_RECEIVE_MAIL::SetAttributeText(int32_t id, const char* text) {
    int result = ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case ReceiveMailAttrHost: CopyBounded(host_, text, sizeof host_); return 0;
    case ReceiveMailAttrAccount: CopyBounded(account_, text, sizeof account_); return 0;
    case ReceiveMailAttrPassword: SetPasswordAttribute(text, password_, sizeof password_); return 0;
    case ReceiveMailAttrPort: port_ = ToLong(text); return 0;
    // The worker compares this and deleteAfter_ only with 0, so 2 or -1 switches them on just as 1
    // does.
    case ReceiveMailAttrMultiExecute: multiExecute_ = ToLong(text); return 0;
    case ReceiveMailAttrTimeout: timeout_ = ToLong(text); return 0;
    case ReceiveMailAttrDeleteAfter: deleteAfter_ = ToLong(text); return 0;
    default: return AttributeUnknown;
    }
}

int ACTION_RECEIVE_MAIL::SaveToElement(XML_ELEMENT* element) {
    element->SetName("RECEIVE-MAIL");
    int result = ACTION::SaveToElement(element);
    if (result < 0) return result;
    return SaveAttributeTable(element, kReceiveMailTable, kReceiveMailTableCount);
}

void ACTION_RECEIVE_MAIL::ListOutputVariables(char* buffer, int capacity) {
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "MailNr", VarLong);
    AppendOutputVariable(buffer, capacity, "RawMail", VarString);
}

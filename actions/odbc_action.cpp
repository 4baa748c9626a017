/*
 * Holds the settings of the ODBC action and moves them between text, members and XML. Reading,
 * setting and saving each try the base class first and handle the action's own attributes after
 * it. One table of names and ids serves both setting by name and saving. Execute and the worker
 * later use the members filled here.
 */
#include "actions/odbc_action.h"

#include "engine/keywords.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"

namespace {

// A new attribute needs a row here and a case in both switches below, under the same id.
const ATTRIBUTE_ENTRY kOdbcTable[] = {
    {"Datasource", OdbcAttrDatasource, AttributeAsChild},
    {"MultiExecute", OdbcAttrMultiExecute, AttributeAsChild},
    {"Password", OdbcAttrPassword, AttributeAsChild},
    {"Statement", OdbcAttrStatement, AttributeAsChild},
    {"StopOnEOF", OdbcAttrStopOnEof, AttributeAsChild},
    {"UserId", OdbcAttrUserId, AttributeAsChild},
};
constexpr int kOdbcTableCount = sizeof kOdbcTable / sizeof kOdbcTable[0];

}  // namespace

ACTION_ODBC::ACTION_ODBC(OBJECT_OWNER* owner) : THREADED_RECORDS(owner) {}

// Only AttributeUnknown from the base passes on to this switch; an id unknown here too leaves an
// empty text in the buffer.
int ACTION_ODBC::GetAttributeText(int32_t id, char* buffer, int capacity) {
    int result = ACTION::GetAttributeText(id, buffer, capacity);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case OdbcAttrDatasource: CopyBounded(buffer, datasource_, capacity); return 0;
    case OdbcAttrUserId: CopyBounded(buffer, userId_, capacity); return 0;
    case OdbcAttrPassword: GetPasswordAttribute(password_, buffer, capacity); return 0;
    case OdbcAttrStatement: CopyBounded(buffer, statement_, capacity); return 0;
    case OdbcAttrMultiExecute: IntToString(multiExecute_, buffer, capacity); return 0;
    case OdbcAttrStopOnEof: IntToString(stopOnEof_, buffer, capacity); return 0;
    default: CopyBounded(buffer, "", capacity); return AttributeUnknown;
    }
}

int ACTION_ODBC::SetAttributeByName(const char* name, const char* text) {
    int result = ACTION::SetAttributeByName(name, text);
    if (result != AttributeUnknown) return result;
    return SetAttributeFromTable(kOdbcTable, kOdbcTableCount, name, text);
}

int ACTION_ODBC::SetAttributeText(int32_t id, const char* text) {
    int result = ACTION::SetAttributeText(id, text);
    if (result != AttributeUnknown) return result;
    switch (id) {
    case OdbcAttrDatasource: CopyBounded(datasource_, text, sizeof datasource_); return 0;
    case OdbcAttrUserId: CopyBounded(userId_, text, sizeof userId_); return 0;
    case OdbcAttrPassword: SetPasswordAttribute(text, password_, sizeof password_); return 0;
    // The statement is a heap text that the destructor releases, so storing can fail and its
    // result is returned. The size limit applies later, to the expanded text.
    case OdbcAttrStatement: return StoreText(&statement_, text);
    case OdbcAttrMultiExecute: multiExecute_ = ToLong(text); return 0;
    case OdbcAttrStopOnEof: stopOnEof_ = ToLong(text); return 0;
    default: return AttributeUnknown;
    }
}

int ACTION_ODBC::SaveToElement(XML_ELEMENT* element) {
    element->SetName("ODBC");
    int result = ACTION::SaveToElement(element);
    if (result < 0) return result;
    return SaveAttributeTable(element, kOdbcTable, kOdbcTableCount);
}

// Column variables are missing because their names are known only once the statement has run. With
// MultiExecute, three rows carry RecordNr 1, 2 and 3, and the end record repeats 3.
void ACTION_ODBC::ListOutputVariables(char* buffer, int capacity) {
    CopyBounded(buffer, "", capacity);
    AppendOutputVariable(buffer, capacity, "DataSource", VarString);
    AppendOutputVariable(buffer, capacity, "RecordNr", VarLong);
}

/*
 * Holds what the action classes share when a run ends and when their attributes are loaded or
 * saved. A finished run goes through StoreRunResult, whose return value tells the caller whether
 * to go on and write outputs. List attributes travel between an XML element and one heap text, and
 * the same test on the columns text picks the reader and the writer, so both directions agree on
 * the layout. Passwords are converted inside the caller's buffer.
 */
#include "actions/action.h"

#include <cstring>

#include "engine/list_attribute.h"
#include "engine/process_wide_lists.h"
#include "engine/run_context.h"
#include "foundation/scrambler.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_element.h"
#include "foundation/xml/xml_lists.h"

namespace {

constexpr char kRowSeparator = '\n';
constexpr char kColumnSeparator = '\t';
constexpr int kKeyWordCapacity = 100;

// "Name" has one column and takes the list functions; "Source\tDest" contains a tab and takes the
// table functions.
bool HasOneColumn(const LIST_ATTRIBUTE& list) { return strchr(list.columns, kColumnSeparator) == nullptr; }

}  // namespace

int ACTION::Reset() { return 0; }

bool ACTION::StoreRunResult(RUN_CONTEXT* context, int32_t resultCode) {
    if (context == nullptr) return false;
    // Clearing has to come before the caller writes its outputs, or it would remove them again.
    if (ClearVarsFlag() != 0) context->ClearVariables();
    context->SetResultCode(resultCode);
    return CreateVarsFlag() != 0;
}

int LoadListAttribute(const XML_ELEMENT* element, const LIST_ATTRIBUTE& list, char** text) {
    if (element == nullptr) return 0;
    const XML_ELEMENT* child = element->FindChild(list.list);
    if (child == nullptr) return 0;
    char* rows = nullptr;
    int result = HasOneColumn(list)
                     ? ReadListAttribute(child, list.row, list.columns, kRowSeparator, &rows)
                     : ReadTableAttribute(child, kColumnSeparator, kRowSeparator, list.row,
                                          list.columns, &rows);
    // Rows are read into a separate pointer, so on a negative code the caller still owns its old
    // text unchanged.
    if (result < 0) return result;
    ReleaseString(*text);
    *text = rows;
    return 0;
}

int SaveListAttribute(XML_ELEMENT* element, const LIST_ATTRIBUTE& list, const char* text) {
    XML_ELEMENT* child = nullptr;
    int result = element->AddChild(list.list, &child);
    if (result < 0) return result;
    // The list element has been added by now, so an empty list later loads as an empty text, not
    // as an absent one.
    if (text == nullptr || text[0] == '\0') return 0;
    if (HasOneColumn(list))
        return ChildrenFromList(child, list.row, list.columns, text, kRowSeparator);
    return ChildrenFromTable(child, text, kColumnSeparator, kRowSeparator, list.row, list.columns);
}

void GetPasswordAttribute(const char* plain, char* buffer, int capacity) {
    CopyBounded(buffer, plain, capacity);
    char keyWord[kKeyWordCapacity];
    GetScramblerKeyWord(keyWord, sizeof keyWord);
    ScramblePassword(keyWord, buffer);
}

void SetPasswordAttribute(const char* scrambled, char* field, int capacity) {
    CopyBounded(field, scrambled, capacity);
    char keyWord[kKeyWordCapacity];
    GetScramblerKeyWord(keyWord, sizeof keyWord);
    UnscramblePassword(keyWord, field);
}

bool NamesProcessWideVariable(const char* qualifier, const char* name) {
    // A non-blank qualifier goes before the name, as in "Q.Count", so only a bare name is looked
    // up.
    return IsBlank(qualifier) && ProcessWideListFor(name) != nullptr;
}

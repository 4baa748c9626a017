// The base of every action class, and what the actions share: the rule by
// which a finished run leaves its result and outputs in the run context, and
// the list and password attributes of their task pool elements.
//
// Synchronous actions derive from ACTION and do their work in Execute;
// threaded actions derive from THREADED_ACTION (threaded_action.h); polled
// actions derive from ACTION and do their work in Poll.
#pragma once

#include <cstdint>

#include "engine/object.h"
#include "engine/path_confinement.h"

class ACTION : public OBJECT {
public:
    explicit ACTION(OBJECT_OWNER* owner) : OBJECT(owner) {}

    // Unlike OBJECT's, keeps the current run context.
    int Reset() override;

protected:
    // ClearVars empties the context (its result code stays), then the result
    // code is set. True when the caller is to write its output variables.
    // Nothing happens without a context.
    bool StoreRunResult(RUN_CONTEXT* context, int32_t resultCode);
};

// Whether an output named from outside (an XML attribute, a database column)
// would land in a process-wide list: with a blank qualifier a name such as
// "Par.Target" is the service's own parameter, which a record must never
// overwrite for every later run. Such outputs are left out.
bool NamesProcessWideVariable(const char* qualifier, const char* name);

// A list attribute: an element named list with one row element per row,
// the columns as its XML attributes. In memory one text, rows joined by a
// line feed, columns by a tab in the order of columns (tab-separated names).
struct LIST_ATTRIBUTE {
    const char* list;
    const char* row;
    const char* columns;
};

// Replaces *text (a heap text) by the rows of the first child named after
// the list; an absent list leaves *text as it was. 0 or a negative XML code.
int LoadListAttribute(const XML_ELEMENT* element, const LIST_ATTRIBUTE& list, char** text);
// Always writes the list element; a null or empty text gives no rows.
int SaveListAttribute(XML_ELEMENT* element, const LIST_ATTRIBUTE& list, const char* text);

// Passwords are plain in memory and scrambled in the file; saving and
// loading pass through these two.
void GetPasswordAttribute(const char* plain, char* buffer, int capacity);
void SetPasswordAttribute(const char* scrambled, char* field, int capacity);

/*
 * Keeps a run's variables in a doubly linked list that it owns, and sets, reads, copies and dumps
 * them. A name may belong to this context or to a process-wide list; setting, reading and deleting
 * by name settle that through a NameResolution and then work on the variable it finds or appends.
 * The output methods first join qualifier and name into one name and then take the same path.
 * first_ and last_ have to stay in step with the links, as searching, copying, dumping and
 * clearing start from first_.
 */
#include "engine/run_context.h"

#include <cstring>

#include "engine/name_resolution.h"
#include "engine/process_wide_lists.h"
#include "foundation/strings.h"

RUN_CONTEXT::~RUN_CONTEXT() { ClearVariables(); }

// The context takes ownership, and ClearVariables deletes the variable later. Its old links are
// overwritten, so it must not be in a list when it is passed in.
void RUN_CONTEXT::AppendVariable(VARIABLE* variable) {
    if (variable == nullptr) return;
    variable->next = nullptr;
    variable->prev = last_;
    if (last_ != nullptr) {
        last_->next = variable;
    } else {
        first_ = variable;
    }
    last_ = variable;
}

// The variable must be in this list: a missing neighbour is taken to mean that it is the first or
// last here. It is not deleted, so the caller has to do that or append it elsewhere.
void RUN_CONTEXT::Unlink(VARIABLE* variable) {
    if (variable->prev != nullptr) {
        variable->prev->next = variable->next;
    } else {
        first_ = variable->next;
    }
    if (variable->next != nullptr) {
        variable->next->prev = variable->prev;
    } else {
        last_ = variable->prev;
    }
    variable->prev = nullptr;
    variable->next = nullptr;
}

VARIABLE* RUN_CONTEXT::FindOwn(const char* name) const {
    for (VARIABLE* v = first_; v != nullptr; v = v->next) {
        if (v->NameEquals(name)) return v;
    }
    return nullptr;
}

// Never returns null, which lets FindVariable use the result directly.
RUN_CONTEXT* RUN_CONTEXT::HomeOf(const char* name) {
    // A process-wide list searched directly searches only itself.
    if (IsProcessWideList(this)) return this;
    RUN_CONTEXT* shared = ProcessWideListFor(name);
    return shared != nullptr ? shared : this;
}

VARIABLE* RUN_CONTEXT::FindVariable(const char* name) { return HomeOf(name)->FindOwn(name); }

// When no variable can be found or appended, the code that FindOrAppend filled in is returned. The
// resolution outlives the setting of the value, because the return value is computed before locals
// are destroyed. The other setters work the same way.
int RUN_CONTEXT::SetTextVariable(const char* name, const char* text, VALUE_ORIGIN origin) {
    NameResolution found(this, name);
    int code = 0;
    VARIABLE* variable = found.FindOrAppend(&code);
    return variable != nullptr ? variable->SetTextValue(text, origin) : code;
}

int RUN_CONTEXT::SetBlobVariable(const char* name, const void* bytes, int32_t count,
                                 VALUE_ORIGIN origin) {
    NameResolution found(this, name);
    int code = 0;
    VARIABLE* variable = found.FindOrAppend(&code);
    return variable != nullptr ? variable->SetBlobValue(bytes, count, origin) : code;
}

int RUN_CONTEXT::SetLongVariable(const char* name, int32_t value) {
    NameResolution found(this, name);
    int code = 0;
    VARIABLE* variable = found.FindOrAppend(&code);
    return variable != nullptr ? variable->SetLongValue(value) : code;
}

int RUN_CONTEXT::SetDoubleVariable(const char* name, double value) {
    NameResolution found(this, name);
    int code = 0;
    VARIABLE* variable = found.FindOrAppend(&code);
    return variable != nullptr ? variable->SetDoubleValue(value) : code;
}

// "Copy1" and "Size" give "Copy1.Size"; a blank qualifier gives plain "Size", without a dot.
void RUN_CONTEXT::QualifiedName(const char* qualifier, const char* name, char* buffer,
                                int capacity) {
    if (IsBlank(qualifier)) {
        CopyBounded(buffer, name, capacity);
        return;
    }
    FormatBounded(buffer, capacity, "%s.%s", qualifier, name != nullptr ? name : "");
}

int RUN_CONTEXT::SetOutputText(const char* qualifier, const char* name, const char* text,
                               VALUE_ORIGIN origin) {
    char full[kQualifiedNameCapacity];
    QualifiedName(qualifier, name, full, sizeof full);
    return SetTextVariable(full, text, origin);
}

int RUN_CONTEXT::SetOutputBlob(const char* qualifier, const char* name, const void* bytes,
                               int32_t count, VALUE_ORIGIN origin) {
    char full[kQualifiedNameCapacity];
    QualifiedName(qualifier, name, full, sizeof full);
    return SetBlobVariable(full, bytes, count, origin);
}

int RUN_CONTEXT::SetOutputLong(const char* qualifier, const char* name, int32_t value) {
    char full[kQualifiedNameCapacity];
    QualifiedName(qualifier, name, full, sizeof full);
    return SetLongVariable(full, value);
}

int RUN_CONTEXT::SetOutputDouble(const char* qualifier, const char* name, double value) {
    char full[kQualifiedNameCapacity];
    QualifiedName(qualifier, name, full, sizeof full);
    return SetDoubleVariable(full, value);
}

int RUN_CONTEXT::CopyVariableByName(const char* target, const char* source) {
    // One lock covers both names for the whole copy if either of them is process-wide, so it has
    // to be declared before the resolutions.
    ProcessWideLock lock(NameResolution::IsShared(this, target) ||
                         NameResolution::IsShared(this, source));
    NameResolution to(this, target, false);
    int code = 0;
    VARIABLE* into = to.FindOrAppend(&code);
    if (into == nullptr) return code;
    NameResolution from(this, source, false);
    VARIABLE* value = from.Variable();
    // Both names can lead to the same variable, which then already holds its value.
    if (value == into) return 0;
    // A missing source does not remove the target but leaves it as an empty text.
    if (value == nullptr) return into->SetTextValue("");
    return into->AssignValueFrom(*value);
}

void RUN_CONTEXT::DeleteVariable(const char* name) {
    NameResolution found(this, name);
    found.Delete();
}

void RUN_CONTEXT::DeleteOutputVariable(const char* qualifier, const char* name) {
    char full[kQualifiedNameCapacity];
    QualifiedName(qualifier, name, full, sizeof full);
    DeleteVariable(full);
}

int32_t RUN_CONTEXT::VariableType(const char* name) {
    NameResolution found(this, name);
    VARIABLE* variable = found.Variable();
    if (variable == nullptr) return VarNone;
    // Refreshing may change the variable, so the type is read afterwards.
    variable->Refresh();
    return variable->Type();
}

int32_t RUN_CONTEXT::VariableTextLength(const char* name, const char* pattern) {
    NameResolution found(this, name);
    VARIABLE* variable = found.Variable();
    // A missing variable and an empty one both give 0; GetVariableText tells them apart with -1.
    return variable != nullptr ? variable->TextLength(pattern) : 0;
}

int32_t RUN_CONTEXT::GetVariableText(const char* name, char* buffer, int capacity,
                                     const char* pattern) {
    // Emptied before the search, so the caller has a valid text even when -1 is returned.
    if (buffer != nullptr && capacity > 0) buffer[0] = '\0';
    NameResolution found(this, name);
    VARIABLE* variable = found.Variable();
    if (variable == nullptr) return -1;
    variable->FormatVariable(buffer, capacity, pattern);
    return 0;
}

int32_t RUN_CONTEXT::GetVariableBytes(const char* name, void* buffer, int32_t capacity) {
    if (buffer != nullptr && capacity > 0) static_cast<char*>(buffer)[0] = '\0';
    NameResolution found(this, name);
    VARIABLE* variable = found.Variable();
    return variable != nullptr ? variable->CopyRawValue(buffer, capacity) : 0;
}

void RUN_CONTEXT::ClearVariables() {
    VARIABLE* v = first_;
    while (v != nullptr) {
        // The link has to be read before the variable that holds it is deleted.
        VARIABLE* next = v->next;
        delete v;
        v = next;
    }
    first_ = nullptr;
    last_ = nullptr;
}

// The variables this context holds already take the source's in order, so a
// context copied into again and again reuses its blocks.
int RUN_CONTEXT::CopyRunContext(const RUN_CONTEXT& source) {
    // Copying onto itself would gain nothing, and a failure on the way would clear the source too.
    if (&source == this) return 0;
    result_ = source.result_;
    VARIABLE* kept = first_;
    for (const VARIABLE* v = source.first_; v != nullptr; v = v->next) {
        // With x and y held here and a, b, c in the source, x takes a, y takes b, and c gets a new
        // variable at the end.
        VARIABLE* copy = kept;
        if (copy != nullptr) {
            kept = kept->next;
        } else {
            copy = VARIABLE::Create(nullptr);
            if (copy != nullptr) AppendVariable(copy);
        }
        if (copy == nullptr || copy->AssignFrom(*v) != 0) {
            // A run that went on with part of its variables would expand
            // "{Dir}\*.tmp" to "\*.tmp": no copy is better than a short one.
            ClearVariables();
            return -2;
        }
    }
    // Variables beyond the source's count go: three here against one in the source leaves two to
    // delete. Unlink clears the next pointer, so it is read first.
    while (kept != nullptr) {
        VARIABLE* next = kept->next;
        Unlink(kept);
        delete kept;
        kept = next;
    }
    return 0;
}

void RUN_CONTEXT::DumpVariables(char* buffer, int capacity) {
    if (buffer == nullptr || capacity <= 0) return;
    buffer[0] = '\0';
    for (VARIABLE* v = first_; v != nullptr; v = v->next) {
        char name[200];
        v->CopyName(name, sizeof name);
        char text[200];
        v->FormatVariable(text, sizeof text);
        // From 100 characters on, the first 100 stay and "..." follows. With a name of at most 199
        // characters, an entry stays well within its 500 bytes.
        if (strlen(text) >= 100) CopyBounded(text + 100, "...", sizeof text - 100);
        const char* open = "";
        const char* close = "";
        // Quotes mark strings and square brackets blobs, while other types stand bare:
        // Dir="C:\Tmp", Count=3.
        if (v->Type() == VarString) {
            open = close = "\"";
        } else if (v->Type() == VarBlob) {
            open = "[";
            close = "]";
        }
        char entry[500];
        FormatBounded(entry, sizeof entry, "%s=%s%s%s", name, open, text, close);
        if (v != first_) AppendBounded(buffer, ", ", capacity);
        AppendBounded(buffer, entry, capacity);
    }
}

// Null clears the name, and one too long for the field is cut.
void RUN_CONTEXT::SetRunObjectName(const char* name) {
    CopyBounded(runObjectName_, name != nullptr ? name : "", sizeof runObjectName_);
}

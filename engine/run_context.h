// The data of one run: its own variables and the result code, travelling
// along the links. Names that begin with "Sys.", "Env." or "Par." (any case)
// always resolve to the three process-wide lists, never to the own list;
// every operation on such a name holds ProcessWideLock from the lookup until
// it is done with the variable. A context itself is used by one thread at a
// time.
#pragma once

#include <cstdint>

#include "engine/variable.h"

class SUBSTITUTED_TEXT;

enum RESULT_CODE : int32_t {
    ResultNone = 0,
    ResultOk = 1,
    ResultError = 2,
    ResultTimeout = 3,
    ResultOutOfData = 4,
};

// Capacity of a name built from qualifier and name.
constexpr int kQualifiedNameCapacity = 200;

class RUN_CONTEXT {
public:
    RUN_CONTEXT() = default;
    ~RUN_CONTEXT();
    RUN_CONTEXT(const RUN_CONTEXT&) = delete;
    RUN_CONTEXT& operator=(const RUN_CONTEXT&) = delete;

    VARIABLE* First() const { return first_; }
    VARIABLE* Last() const { return last_; }

    // Links the variable at the tail of the own list, which then owns it.
    void AppendVariable(VARIABLE* variable);

    // The variable of that name, or null. For a prefixed name the answer
    // lives in a process-wide list: hold ProcessWideLock while using it.
    VARIABLE* FindVariable(const char* name);

    // Setters: an existing variable (in whichever list) takes the new value
    // and type; a missing one is appended to the own list, except for a
    // prefixed name, which changes nothing. Answer 0, -2 when memory ran
    // out, -1 for a prefixed name that its list lacks.
    int SetTextVariable(const char* name, const char* text, VALUE_ORIGIN origin = OriginTaskPool);
    int SetBlobVariable(const char* name, const void* bytes, int32_t count,
                        VALUE_ORIGIN origin = OriginTaskPool);
    int SetLongVariable(const char* name, int32_t value);
    int SetDoubleVariable(const char* name, double value);

    // The same under "Qualifier.Name" (plain Name for a blank qualifier).
    int SetOutputText(const char* qualifier, const char* name, const char* text,
                      VALUE_ORIGIN origin = OriginTaskPool);
    int SetOutputBlob(const char* qualifier, const char* name, const void* bytes, int32_t count,
                      VALUE_ORIGIN origin = OriginTaskPool);
    int SetOutputLong(const char* qualifier, const char* name, int32_t value);
    int SetOutputDouble(const char* qualifier, const char* name, double value);

    // Target takes the source's value, type, clock id, width and origin but
    // keeps its name; a missing source makes it the empty string.
    int CopyVariableByName(const char* target, const char* source);

    void DeleteVariable(const char* name);
    void DeleteOutputVariable(const char* qualifier, const char* name);

    int32_t VariableType(const char* name);
    int32_t VariableTextLength(const char* name, const char* pattern = nullptr);
    // -1 and "" for a missing variable, else its text form and 0.
    int32_t GetVariableText(const char* name, char* buffer, int capacity,
                            const char* pattern = nullptr);
    // Raw bytes without terminator; the count written, 0 when missing.
    int32_t GetVariableBytes(const char* name, void* buffer, int32_t capacity);

    // Frees the own variables; the result code stays.
    void ClearVariables();

    // This context becomes a copy of the source: result code and every own
    // variable in order. Answers 0, or -2 when memory ran out; a copy that
    // could not be completed is emptied, so no run goes on with variables
    // missing.
    int CopyRunContext(const RUN_CONTEXT& source);

    // The name of the object whose run this context carries, for the
    // reports of its expansions; set by the object's Execute, never copied.
    void SetRunObjectName(const char* name);
    const char* RunObjectName() const { return runObjectName_; }

    int32_t ResultCode() const { return result_; }
    void SetResultCode(int32_t code) { result_ = code; }
    // The catalogue name of codes 1 to 4, "" for any other code.
    void ResultCodeText(char* buffer, int capacity) const;

    static void QualifiedName(const char* qualifier, const char* name, char* buffer, int capacity);

    // name=value pairs of the own list, joined by ", ".
    void DumpVariables(char* buffer, int capacity);

    // Substitution of "{Name}" references. Heap results belong to the caller
    // and are released with ReleaseString.
    int32_t ExpandedLength(const char* text);
    char* ExpandOnce(const char* text);
    char* ExpandVariables(const char* text);
    // 0; -2 out of memory; -3 when the result does not fit the capacity;
    // -1 when repeated expansion hit its bound. On failure the buffer is
    // left as it was: a cut result could name another file. *origin, when
    // asked for, says whether the result holds outside text: an output
    // built from it carries the mark.
    int ExpandVariablesInPlace(char* buffer, int capacity, VALUE_ORIGIN* origin = nullptr);
    int ExpandVariablesInto(const char* text, char* buffer, int capacity,
                            VALUE_ORIGIN* origin = nullptr);
    // The result with where outside text stands in it: repeated, as
    // ExpandVariables, or one pass, as ExpandOnce. 0, -1 or -2 as above.
    int ExpandMarked(const char* text, SUBSTITUTED_TEXT* out);
    int ExpandOnceMarked(const char* text, SUBSTITUTED_TEXT* out);
    // Expands the text (up to 9999 characters) and stores it as an output;
    // answers as ExpandVariablesInPlace and stores nothing on failure.
    int SetOutputTextExpanded(const char* qualifier, const char* name, const char* text);
    // One pass with raw values; a block of *count bytes without terminator,
    // released with ReleaseString, or null when memory ran out.
    unsigned char* ExpandBinary(const char* text, int32_t* count);

    // Condition rows "Var\tOp\tValue\tType" separated by "\n": true when any
    // row holds.
    bool EvaluateVarCompare(const char* rows);
    bool EvaluateCompareRow(const char* row);

private:
    friend class NameResolution;
    void Unlink(VARIABLE* variable);
    VARIABLE* FindOwn(const char* name) const;
    // The list that holds the variables of that name: a process-wide list
    // for a prefixed name, else this context.
    RUN_CONTEXT* HomeOf(const char* name);

    VARIABLE* first_ = nullptr;
    VARIABLE* last_ = nullptr;
    int32_t result_ = ResultNone;
    char runObjectName_[kQualifiedNameCapacity] = "";
};

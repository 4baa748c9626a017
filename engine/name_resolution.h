// Resolves a variable name to the list that holds it and keeps
// ProcessWideLock for as long as the variable is used, when that list is
// one of the process-wide ones. Used by the run context, the substitution
// and the comparisons; not for callers outside the engine's variables.
#pragma once

#include "engine/process_wide_lock.h"
#include "engine/run_context.h"

class NameResolution {
public:
    // lock false: the caller already holds ProcessWideLock (two names used
    // together take it once).
    NameResolution(RUN_CONTEXT* context, const char* name, bool lock = true);
    NameResolution(const NameResolution&) = delete;
    NameResolution& operator=(const NameResolution&) = delete;

    // Whether the name resolves to a process-wide list.
    static bool IsShared(RUN_CONTEXT* context, const char* name);

    VARIABLE* Variable() const { return variable_; }

    // The variable, appended to the own list when missing. Null with *code
    // -1 for a prefixed name that its list lacks (such lists get variables
    // only at start-up), -2 when memory ran out.
    VARIABLE* FindOrAppend(int* code);

    // Unlinks and frees the variable found; nothing when there was none.
    void Delete();

private:
    RUN_CONTEXT* home_;
    const char* name_;
    bool shared_;
    ProcessWideLock lock_;
    VARIABLE* variable_;
};

// One record of a record-delivering worker: the output variables and the
// result code that one PollMulti hands to the run. The worker builds it on
// its own thread without touching the run context; the service thread
// applies it to the context in Poll.
#pragma once

#include <cstdint>

#include "engine/run_context.h"

class OUTPUT_RECORD {
public:
    OUTPUT_RECORD() = default;
    OUTPUT_RECORD(const OUTPUT_RECORD&) = delete;
    OUTPUT_RECORD& operator=(const OUTPUT_RECORD&) = delete;

    // As the run context's SetOutput... under "Qualifier.Name". A name that
    // would land in a process-wide list is refused (-1): a worker must not
    // write the service's own variables. -2 when memory ran out.
    int SetText(const char* qualifier, const char* name, const char* text,
                VALUE_ORIGIN origin = OriginTaskPool);
    int SetBlob(const char* qualifier, const char* name, const void* bytes, int32_t count,
                VALUE_ORIGIN origin = OriginTaskPool);
    int SetLong(const char* qualifier, const char* name, int32_t value);
    void SetResultCode(int32_t code);

    bool Empty() const { return variables_.First() == nullptr && !hasResult_; }
    // Writes every variable into the context in the order set (an existing
    // one takes the new value), then the result code when one was set; the
    // record is empty afterwards. Answers 0, or -2 when memory ran out (the
    // variables that could be written are).
    int ApplyTo(RUN_CONTEXT* context);
    void Clear();

private:
    // Storage only: its names are never prefixed, so it stays this record's.
    RUN_CONTEXT variables_;
    int32_t resultCode_ = ResultNone;
    bool hasResult_ = false;
};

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
    ~OUTPUT_RECORD();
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

    bool Empty() const { return used_ == nullptr && !hasResult_; }
    // Writes every variable into the context in the order set (an existing
    // one takes the new value, and a name set twice ends with the later
    // value), then the result code when one was set; the record is empty
    // afterwards. Answers 0, or -2 when memory ran out (the variables that
    // could be written are).
    int ApplyTo(RUN_CONTEXT* context);
    // Empties the record and keeps its variables for the next one.
    void Clear();
    // Empties the record and frees what it kept.
    void Release();

private:
    // The place for the next value under that name: the next kept variable,
    // renamed when it had another name, or a new one. Null when memory ran
    // out or the name is refused (*code then says which).
    VARIABLE* NextSlot(const char* qualifier, const char* name, int* code);

    // Every variable this record has made, kept from record to record: a
    // worker that delivers rows fills the same names with values of about
    // the same size, without a block from the heap per value. Those from
    // first_ up to and including used_ hold the current record.
    VARIABLE* first_ = nullptr;
    VARIABLE* used_ = nullptr;
    int32_t resultCode_ = ResultNone;
    bool hasResult_ = false;
};

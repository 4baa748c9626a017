// A threaded action that delivers many records in one run: its worker
// builds each record (the outputs of one row or one mail) without touching
// the run context, and the service thread's Poll applies the oldest record
// waiting to the context and answers PollMulti, so the engine follows the
// links once per record while the worker goes on with the next.
//
// At most kRecordsInFlight records wait at a time; a worker that has filled
// them all waits until Poll has freed kResumeAfterFree of them, or until
// Kill asks it to stop. Every signal between the threads is a round trip
// through the system, which costs far more than a row: Poll signals the
// worker only when it waits, and then only once it has room for a batch,
// and the worker wakes the service loop only for a record that found the
// queue empty (a loop that is ticking finds the others by itself).
// Each record holds the object's lineage from its delivery until the run
// queue has followed it, and its runs hold it then, so the class can see
// when every run its records started has ended.
// The worker's results at its end (the count, the final result code) go
// into the final record, which Poll applies when it first sees the worker's
// final RunState, after every record before it.
//
// Inputs that need the context (expanded attribute texts) are read in
// Execute, on the service thread, before the worker starts; reports from the
// worker go without a context.
#pragma once

#include <atomic>
#include <cstdint>

#include "actions/output_record.h"
#include "actions/threaded_action.h"
#include "engine/run_lineage.h"

class THREADED_RECORDS : public THREADED_ACTION {
public:
    explicit THREADED_RECORDS(OBJECT_OWNER* owner);
    ~THREADED_RECORDS() override;

    // Drops records not yet taken; then as THREADED_ACTION.
    int Reset() override;
    // Starts the run with no record waiting; then as THREADED_ACTION.
    void Execute(RUN_CONTEXT* context) override;
    // A waiting record: applied, PollMulti. Else the worker busy: PollBusy.
    // Else the final record applied and the final RunState answered.
    int Poll() override;
    RUN_LINEAGE* RecordLineage() override { return &lineage_; }

    // Enough that the two threads seldom have to wait for each other
    // through the system, which costs far more than a row.
    static constexpr uint32_t kRecordsInFlight = 64;
    static constexpr uint32_t kResumeAfterFree = kRecordsInFlight / 2;
    // How long a Poll right after a record waits for the next one, and a
    // worker with every place taken for a free one, before either waits
    // through the system.
    static constexpr uint32_t kSpinMicros = 100;

protected:
    // Worker side. The record to fill next: empty, and not seen by Poll
    // until DeliverRecord. Waits while every place is taken; null when the
    // stop was asked for, and the worker is then to end.
    OUTPUT_RECORD* NextRecord();
    // Hands over the record that NextRecord gave.
    void DeliverRecord();
    // The record applied at the end, written by the worker before it ends.
    OUTPUT_RECORD* FinalRecord() { return &final_; }

    // Kill without its report, for a class whose Kill reports otherwise.
    void EndWorkerAndRecords();
    // The records of a stopped run go once its worker no longer fills them.
    void AfterWorkerStopped() override;

private:
    void DropRecords();
    // Signals a worker that waits for room, once.
    void ResumeWorker();
    // True when a record or the end came within a brief wait.
    bool AwaitFlowingRecord();

    RUN_LINEAGE lineage_;
    OUTPUT_RECORD records_[kRecordsInFlight];
    OUTPUT_RECORD final_;
    // Records delivered and taken since Execute; the worker alone advances
    // delivered_, Poll alone taken_. Each side stores its counter and then
    // reads the other's flag or counter, all sequentially consistent, so
    // that of two threads about to wait or to skip a signal at least one
    // sees the other's step.
    // Each on a cache line of its own: the two threads write them once a
    // record each, and on one line every write would take the line away
    // from the other thread's reads.
    alignas(64) std::atomic<uint32_t> delivered_{0};
    alignas(64) std::atomic<uint32_t> taken_{0};
    // Set by the worker before it waits for room; cleared by the one who
    // signals placeFreed_.
    std::atomic<bool> workerWaiting_{false};
    alignas(64) void* placeFreed_ = nullptr;
    // The last Poll took a record (service thread only).
    bool flowing_ = false;
};

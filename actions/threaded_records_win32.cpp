#include "actions/threaded_records.h"

#include <windows.h>

#include "engine/service_wake.h"

THREADED_RECORDS::THREADED_RECORDS(OBJECT_OWNER* owner) : THREADED_ACTION(owner) {
    placeFreed_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
}

THREADED_RECORDS::~THREADED_RECORDS() {
    if (placeFreed_ != nullptr) CloseHandle(static_cast<HANDLE>(placeFreed_));
}

int THREADED_RECORDS::Reset() {
    DropRecords();
    return THREADED_ACTION::Reset();
}

void THREADED_RECORDS::Execute(RUN_CONTEXT* context) {
    // The previous worker has stored its end or been stopped: nothing of it
    // writes the records any more.
    DropRecords();
    if (placeFreed_ == nullptr) placeFreed_ = CreateEventA(nullptr, FALSE, FALSE, nullptr);
    if (placeFreed_ != nullptr) ResetEvent(static_cast<HANDLE>(placeFreed_));
    THREADED_ACTION::Execute(context);
}

void THREADED_RECORDS::Kill() {
    THREADED_ACTION::Kill();
    DropRecords();
}

void THREADED_RECORDS::EndWorkerAndRecords() {
    EndWorker();
    DropRecords();
}

void THREADED_RECORDS::DropRecords() {
    for (OUTPUT_RECORD& record : records_) record.Clear();
    final_.Clear();
    delivered_.store(0, std::memory_order_relaxed);
    taken_.store(0, std::memory_order_relaxed);
}

int THREADED_RECORDS::Poll() {
    // The state first: a worker delivers its last record before it stores
    // its end, so an end seen here comes with every record before it.
    const int state = WorkerState();
    const uint32_t taken = taken_.load(std::memory_order_relaxed);
    if (delivered_.load(std::memory_order_acquire) != taken) {
        records_[taken % kRecordsInFlight].ApplyTo(CurrentRunContext());
        taken_.store(taken + 1, std::memory_order_release);
        SetEvent(static_cast<HANDLE>(placeFreed_));
        return PollMulti;
    }
    if (state == PollBusy) return PollBusy;
    final_.ApplyTo(CurrentRunContext());
    return state;
}

OUTPUT_RECORD* THREADED_RECORDS::NextRecord() {
    const uint32_t delivered = delivered_.load(std::memory_order_relaxed);
    for (;;) {
        if (StopRequested()) return nullptr;
        if (delivered - taken_.load(std::memory_order_acquire) < kRecordsInFlight) break;
        // Without the event the worker still sees the stop, a little later.
        if (placeFreed_ == nullptr) {
            if (PauseUnlessStopped(1)) return nullptr;
            continue;
        }
        HANDLE waits[2] = {static_cast<HANDLE>(placeFreed_), static_cast<HANDLE>(StopEvent())};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    }
    OUTPUT_RECORD* record = &records_[delivered % kRecordsInFlight];
    record->Clear();
    return record;
}

void THREADED_RECORDS::DeliverRecord() {
    delivered_.store(delivered_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
    WakeServiceLoop();
}

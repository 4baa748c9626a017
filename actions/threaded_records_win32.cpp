#include "actions/threaded_records.h"

#include <windows.h>

#include "engine/service_wake.h"

namespace {

// Waits up to THREADED_RECORDS::kSpinMicros for the condition without
// giving up the processor: the two threads of a flowing run meet within
// microseconds, where a wait through the system costs a round trip to it
// and the other thread's wake-up. True when the condition came.
template <typename CONDITION>
bool SpinBriefly(CONDITION done) {
    LARGE_INTEGER frequency, start, now;
    if (!QueryPerformanceFrequency(&frequency) || !QueryPerformanceCounter(&start)) return done();
    const LONGLONG bound = frequency.QuadPart * THREADED_RECORDS::kSpinMicros / 1000000;
    for (uint32_t spin = 1;; ++spin) {
        if (done()) return true;
        YieldProcessor();
        if (spin % 64 != 0) continue;
        if (!QueryPerformanceCounter(&now) || now.QuadPart - start.QuadPart > bound) return done();
    }
}

}  // namespace

THREADED_RECORDS::THREADED_RECORDS(OBJECT_OWNER* owner) : THREADED_ACTION(owner) {
    SetDeliversRecords();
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

void THREADED_RECORDS::EndWorkerAndRecords() { EndWorker(); }

void THREADED_RECORDS::AfterWorkerStopped() { DropRecords(); }

void THREADED_RECORDS::DropRecords() {
    // Between runs the records hold nothing: a run's rows may have been
    // large, and the next run may be long in coming.
    for (OUTPUT_RECORD& record : records_) record.Release();
    final_.Release();
    // A record dropped before Poll took it gives its hold back here.
    for (uint32_t n = taken_.load(); n != delivered_.load(); ++n) lineage_.Release();
    delivered_.store(0, std::memory_order_relaxed);
    taken_.store(0, std::memory_order_relaxed);
    workerWaiting_.store(false, std::memory_order_relaxed);
    flowing_ = false;
}

int THREADED_RECORDS::Poll() {
    // The state first: a worker delivers its last record before it stores
    // its end, so an end seen here comes with every record before it.
    const int state = WorkerState();
    const uint32_t taken = taken_.load(std::memory_order_relaxed);
    const uint32_t delivered = delivered_.load();
    if (delivered != taken) {
        records_[taken % kRecordsInFlight].ApplyTo(CurrentRunContext());
        taken_.store(taken + 1);
        const uint32_t waiting = delivered - (taken + 1);
        if (kRecordsInFlight - waiting >= kResumeAfterFree) ResumeWorker();
        flowing_ = true;
        return PollMulti;
    }
    // Not the virtual Poll: a class's own Poll would see one record twice.
    if (state == PollBusy) return AwaitFlowingRecord() ? THREADED_RECORDS::Poll() : PollBusy;
    final_.ApplyTo(CurrentRunContext());
    return state;
}

// While rows flow, the next one is a few microseconds away, and an idle
// loop would wait for it through a wake. So a Poll that finds the queue
// empty right after a record waits briefly on the counters; once that wait
// comes up empty (a slow or stuck fetch) it is not tried again until a
// record came. The worker likewise waits briefly for room before it waits
// through the system.
bool THREADED_RECORDS::AwaitFlowingRecord() {
    if (!flowing_) return false;
    flowing_ = false;
    const uint32_t taken = taken_.load(std::memory_order_relaxed);
    return SpinBriefly([this, taken] { return delivered_.load() != taken || WorkerState() != PollBusy; });
}

void THREADED_RECORDS::ResumeWorker() {
    if (!workerWaiting_.load()) return;
    if (workerWaiting_.exchange(false) && placeFreed_ != nullptr) SetEvent(static_cast<HANDLE>(placeFreed_));
}

OUTPUT_RECORD* THREADED_RECORDS::NextRecord() {
    const uint32_t delivered = delivered_.load(std::memory_order_relaxed);
    for (;;) {
        if (StopRequested()) return nullptr;
        if (delivered - taken_.load() < kRecordsInFlight) break;
        // Without the event the worker still sees the stop, a little later.
        if (placeFreed_ == nullptr) {
            if (PauseUnlessStopped(1)) return nullptr;
            continue;
        }
        if (SpinBriefly([this, delivered] { return delivered - taken_.load() < kRecordsInFlight; })) break;
        // Announced before the last look: a Poll that frees a place after
        // that look sees the announcement and signals.
        workerWaiting_.store(true);
        if (delivered - taken_.load() < kRecordsInFlight) {
            workerWaiting_.store(false);
            break;
        }
        HANDLE waits[2] = {static_cast<HANDLE>(placeFreed_), static_cast<HANDLE>(StopEvent())};
        WaitForMultipleObjects(2, waits, FALSE, INFINITE);
    }
    OUTPUT_RECORD* record = &records_[delivered % kRecordsInFlight];
    record->Clear();
    return record;
}

void THREADED_RECORDS::DeliverRecord() {
    const uint32_t delivered = delivered_.load(std::memory_order_relaxed);
    lineage_.Hold();
    delivered_.store(delivered + 1);
    // The queue held only this record: the loop may have found it empty and
    // gone idle. Else Poll is yet to take the earlier ones and meets this
    // one in the next passes, each of which made progress.
    if (taken_.load() == delivered) WakeServiceLoop();
}

// The runs that descend from the records of an object: the runs its records
// start through its links, and theirs in turn. Each run queued in the
// lineage holds it while it is queued, so an object can tell when every run
// that its records started has ended (RECEIVE-MAIL deletes its mail on the
// server only then). The run queue counts on the service thread; the
// object may read the count on its worker.
#pragma once

#include <atomic>
#include <cstdint>

class RUN_LINEAGE {
public:
    RUN_LINEAGE() = default;
    RUN_LINEAGE(const RUN_LINEAGE&) = delete;
    RUN_LINEAGE& operator=(const RUN_LINEAGE&) = delete;

    void Hold() { open_.fetch_add(1); }
    // The release that frees the last run calls the owner's hook, if one is
    // set; releases come on the service thread only.
    void Release() {
        if (open_.fetch_sub(1) == 1 && emptied_ != nullptr) emptied_(argument_);
    }
    // Runs queued and not yet freed, with the records handed over and not
    // yet followed.
    int32_t Open() const { return open_.load(); }
    void SetEmptiedHook(void (*emptied)(void*), void* argument) {
        emptied_ = emptied;
        argument_ = argument;
    }

private:
    std::atomic<int32_t> open_{0};
    void (*emptied_)(void*) = nullptr;
    void* argument_ = nullptr;
};

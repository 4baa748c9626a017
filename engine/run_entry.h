// One run of one object in its pool's queue. The entry owns the run's own
// context and frees it with itself; it does not own the object.
#pragma once

#include <cstdint>

class OBJECT;
class RUN_CONTEXT;
class RUN_LINEAGE;

enum RUN_ENTRY_STATE : int32_t { EntryDone = 0, EntryPending = 1, EntryRunning = 2 };

class RUN_ENTRY {
public:
    // Takes over the context; the entry starts pending. It holds the
    // lineage (may be null) from here to its end.
    RUN_ENTRY(OBJECT* object, RUN_CONTEXT* context, RUN_LINEAGE* lineage = nullptr);
    ~RUN_ENTRY();
    RUN_ENTRY(const RUN_ENTRY&) = delete;
    RUN_ENTRY& operator=(const RUN_ENTRY&) = delete;

    RUN_ENTRY* Prev() const { return prev_; }
    void SetPrev(RUN_ENTRY* entry) { prev_ = entry; }
    RUN_ENTRY* Next() const { return next_; }
    void SetNext(RUN_ENTRY* entry) { next_ = entry; }
    RUN_CONTEXT* Context() const { return context_; }
    // Hands the context to the caller; the entry holds none afterwards.
    RUN_CONTEXT* TakeContext() {
        RUN_CONTEXT* context = context_;
        context_ = nullptr;
        return context;
    }
    OBJECT* Object() const { return object_; }
    RUN_LINEAGE* Lineage() const { return lineage_; }
    int32_t State() const { return state_; }
    void SetState(int32_t state) { state_ = state; }
    // The object's name as stored; may be null.
    const char* ObjectName() const;

private:
    RUN_ENTRY* prev_ = nullptr;
    RUN_ENTRY* next_ = nullptr;
    RUN_CONTEXT* context_;
    OBJECT* object_;
    RUN_LINEAGE* lineage_;
    int32_t state_ = EntryPending;
};

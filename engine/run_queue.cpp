// The run queue of a pool: the tick, link following, the steps of the
// entries and the start and stop of the pool.
#include <memory>
#include <new>

#include "engine/alloc_report.h"
#include "engine/link.h"
#include "engine/object.h"
#include "engine/report.h"
#include "engine/run_context.h"
#include "engine/run_entry.h"
#include "engine/run_lineage.h"
#include "engine/stop_batch.h"
#include "engine/task_pool.h"
#include "engine/tick_budget.h"
#include "foundation/strings.h"

namespace {

constexpr int kResultNameCapacity = 20;
constexpr int kLevelMilestone = 1;
constexpr int kLevelLogicalError = 3;
constexpr int kLevelDetail = 4;

int LevelFor(int flags, int bit) {
    return (flags & bit) != 0 ? kLevelMilestone : kLevelDetail;
}

}  // namespace

int TASK_POOL::StartTaskPool() {
    ClearRunQueue();
    for (OBJECT* object = firstObject_; object != nullptr; object = object->Next()) {
        object->RunQueueMarks().inactiveReported = false;
        object->RunQueueMarks().queueFullReported = false;
        if (object->Reset() < 0) return -1;
    }
    return 0;
}

// Every worker is asked first and all are waited for once: a pool with many
// stuck workers stops within one bound, not one per worker. The entries and
// their contexts go only after that wait, as a worker may still be at its
// context until it has seen the stop.
void TASK_POOL::StopTaskPool() {
    STOP_BATCH batch;
    KillObjects();
    batch.Finish();
    ClearRunQueue();
}

void TASK_POOL::KillObjects() {
    for (OBJECT* object = firstObject_; object != nullptr; object = object->Next()) object->Kill();
}

int TASK_POOL::TickTaskPool() {
    // The tick's context lives on the stack: a pass in which nothing fires
    // costs no allocation, and the context ends before the entries step.
    {
        RUN_CONTEXT tick;
        if (CheckEvents(&tick) < 0) return -1;
    }

    int progress = 0;
    // The successor is taken after the step, so entries appended by links
    // followed in this walk are stepped in it too. A walk that meets the
    // stop or runs out of time ends before its next entry, and the next
    // tick goes on from there: a link that doubles its runs then costs the
    // other pools one bounded share of the pass, not a walk without end.
    TICK_BUDGET budget(kTickWalkMs);
    RUN_ENTRY* entry = resumeAt_ != nullptr ? resumeAt_ : firstEntry_;
    resumeAt_ = nullptr;
    for (; entry != nullptr; entry = entry->Next()) {
        if (budget.Spent()) {
            resumeAt_ = entry;
            // The rest of the walk is work waiting: the loop must not sleep.
            if (!budget.Stopping() && progress == 0) progress = 1;
            break;
        }
        int step = StepRunEntry(entry);
        if (step < 0) return -1;
        if (step > 0) ++progress;
    }
    SweepDoneEntries();
    return progress;
}

bool TASK_POOL::QuietUntil(const DATE_TIME& now, DATE_TIME* until) {
    if (firstEntry_ != nullptr || !runIndex_.Refresh(firstObject_, firstLink_)) return false;
    DATE_TIME end = kQuietForever;
    for (OBJECT* object : runIndex_.Events()) {
        DATE_TIME quiet;
        if (!object->QuietUntil(now, &quiet)) return false;
        if (CompareDateTimes(&quiet, &end) < 0) end = quiet;
    }
    *until = end;
    return true;
}

// Objects whose CheckEvent is the base one never fire, so after their first
// answer only the events are asked; the order of the others stays.
int TASK_POOL::CheckEvents(RUN_CONTEXT* tick) {
    if (!runIndex_.Refresh(firstObject_, firstLink_)) {
        for (OBJECT* object = firstObject_; object != nullptr; object = object->Next()) {
            if (object->CheckEvent(tick) != EventFired) continue;
            if (FollowLinks(object, tick) < 0) return -1;
        }
        return 0;
    }
    bool dropped = false;
    for (OBJECT* object : runIndex_.Events()) {
        if (object->CheckEvent(tick) != EventFired) {
            dropped = dropped || object->RunQueueMarks().firesNever;
            continue;
        }
        if (FollowLinks(object, tick) < 0) return -1;
    }
    if (dropped) runIndex_.DropNonEvents();
    return 0;
}

namespace {

// Whether the run follows this link of its object.
bool Follows(const OBJECT_LINK* link, int32_t filter) {
    if (link->IsLinkActive() == 0) return false;
    return filter == 0 || link->LinkFromPlugId() == filter;
}

}  // namespace

int TASK_POOL::FollowLinks(OBJECT* object, RUN_CONTEXT* context, RUN_LINEAGE* lineage) {
    if (object == nullptr) return 0;
    const int32_t filter = object->LinkPlugFilter(context);
    if (runIndex_.Refresh(firstObject_, firstLink_)) {
        const std::vector<OBJECT_LINK*>* links = runIndex_.LinksFrom(object);
        if (links == nullptr) return 0;
        for (OBJECT_LINK* link : *links) {
            OBJECT* target = Follows(link, filter) ? link->LinkToObject() : nullptr;
            if (target != nullptr && EnqueueRun(target, context, lineage) < 0) return -1;
        }
        return 0;
    }
    for (OBJECT_LINK* link = firstLink_; link != nullptr; link = link->NextLink()) {
        if (link->LinkFromObject() != object || !Follows(link, filter)) continue;
        OBJECT* target = link->LinkToObject();
        if (target != nullptr && EnqueueRun(target, context, lineage) < 0) return -1;
    }
    return 0;
}

// An inactive object would never start the entry, and each firing would add
// one more until memory runs out; so its runs are refused, and said once.
int TASK_POOL::EnqueueRun(OBJECT* object, RUN_CONTEXT* context, RUN_LINEAGE* lineage) {
    if (object == nullptr) return 0;
    if (object->IsActive() == 0) {
        OBJECT::RUN_QUEUE_MARKS& marks = object->RunQueueMarks();
        if (!marks.inactiveReported) {
            marks.inactiveReported = true;
            object->ReportRun(kLevelLogicalError, "InactiveRunNotQueued", context);
        }
        return 0;
    }
    if (queuedRuns_ >= runQueueBound_) {
        ReportQueueFull(object, context);
        return 0;
    }
    std::unique_ptr<RUN_CONTEXT> copy(spareContexts_.Take());
    // A copy that fell short would start the run with its variables missing.
    if (!copy || (context != nullptr && copy->CopyRunContext(*context) < 0)) {
        ReportAllocFailure();
        return -1;
    }
    if (context == nullptr) {
        copy->ClearVariables();
        copy->SetResultCode(ResultNone);
    }
    // A run that leads back into the records' own object starts its next
    // run, whose records are a lineage of their own: were it counted, the
    // object would wait for a run that can start only once it has ended.
    if (lineage != nullptr && object->RecordLineage() == lineage) lineage = nullptr;
    RUN_ENTRY* entry = new (std::nothrow) RUN_ENTRY(object, copy.get(), lineage);
    if (entry == nullptr) {
        ReportAllocFailure();
        return -1;
    }
    copy.release();
    entry->SetPrev(lastEntry_);
    if (lastEntry_ != nullptr)
        lastEntry_->SetNext(entry);
    else
        firstEntry_ = entry;
    lastEntry_ = entry;
    ++queuedRuns_;
    return 0;
}

void TASK_POOL::ReportQueueFull(OBJECT* object, RUN_CONTEXT* context) {
    OBJECT::RUN_QUEUE_MARKS& marks = object->RunQueueMarks();
    if (marks.queueFullReported) return;
    marks.queueFullReported = true;
    char bound[12];
    IntToString(runQueueBound_, bound, sizeof bound);
    object->ReportRun(kLevelLogicalError, "RunQueueFull", context, bound);
}

// A record's runs would find no place: the record stays in its object.
bool TASK_POOL::RecordsHeld(const OBJECT* object) const {
    return object->DeliversRecords() && queuedRuns_ >= runQueueBound_;
}

void TASK_POOL::RemoveRunEntry(RUN_ENTRY* entry) {
    if (entry == nullptr) return;
    if (entry->State() == EntryRunning && entry->Object() != nullptr)
        --entry->Object()->RunQueueMarks().runningEntries;
    if (entry->State() != EntryDone) --queuedRuns_;
    RUN_ENTRY* prev = entry->Prev();
    RUN_ENTRY* next = entry->Next();
    if (entry == resumeAt_) resumeAt_ = next;
    if (prev != nullptr) prev->SetNext(next); else firstEntry_ = next;
    if (next != nullptr) next->SetPrev(prev); else lastEntry_ = prev;
    spareContexts_.Give(entry->TakeContext());
    delete entry;
}

void TASK_POOL::ClearRunQueue() {
    while (firstEntry_ != nullptr) RemoveRunEntry(firstEntry_);
}

// The runs that hold the object's lineage go with it: the lineage ends
// with the object.
void TASK_POOL::RemoveEntriesOf(OBJECT* object) {
    const RUN_LINEAGE* lineage = object != nullptr ? object->RecordLineage() : nullptr;
    RUN_ENTRY* entry = firstEntry_;
    while (entry != nullptr) {
        RUN_ENTRY* next = entry->Next();
        if (entry->Object() == object || (lineage != nullptr && entry->Lineage() == lineage)) RemoveRunEntry(entry);
        entry = next;
    }
}

void TASK_POOL::SweepDoneEntries() {
    RUN_ENTRY* entry = firstEntry_;
    while (entry != nullptr) {
        RUN_ENTRY* next = entry->Next();
        if (entry->State() == EntryDone) RemoveRunEntry(entry);
        entry = next;
    }
}

void TASK_POOL::FinishEntry(RUN_ENTRY* entry) {
    --entry->Object()->RunQueueMarks().runningEntries;
    --queuedRuns_;
    entry->SetState(EntryDone);
}

// A record's runs belong to its object's lineage where it has one, else to
// the lineage of the run that delivered it.
int TASK_POOL::FollowEnd(RUN_ENTRY* entry) {
    OBJECT* object = entry->Object();
    RUN_LINEAGE* end = object->EndLineage();
    const int followed = FollowLinks(object, entry->Context(), end != nullptr ? end : entry->Lineage());
    if (end != nullptr) end->Release();
    return followed < 0 ? -1 : 1;
}

int TASK_POOL::FollowRecord(RUN_ENTRY* entry) {
    OBJECT* object = entry->Object();
    RUN_LINEAGE* records = object->RecordLineage();
    const int followed = FollowLinks(object, entry->Context(), records != nullptr ? records : entry->Lineage());
    // The hold handed over with the record: its runs hold the lineage now.
    if (records != nullptr) records->Release();
    return followed < 0 ? -1 : 1;
}

void TASK_POOL::ReportRunEntry(RUN_ENTRY* entry, int level, const char* key, const char* insert1) {
    if (entry == nullptr || entry->Object() == nullptr) return;
    entry->Object()->ReportRun(level, key, entry->Context(), insert1);
}

// The result's name is a catalogue lookup, made only for a report that is
// written.
void TASK_POOL::ReportResult(RUN_ENTRY* entry, int level, const char* key) {
    if (!RunReportShown(level)) return;
    char resultName[kResultNameCapacity];
    entry->Context()->ResultCodeText(resultName, sizeof resultName);
    ReportRunEntry(entry, level, key, resultName);
}

int TASK_POOL::StepRunEntry(RUN_ENTRY* entry) {
    OBJECT* object = entry->Object();
    RUN_CONTEXT* context = entry->Context();
    if (entry->State() == EntryPending) {
        if (object->IsActive() == 0) return 0;
        // The start test of an object that works across ticks would take a
        // record, the end of a wait or a worker's end from its earlier run.
        if (object->RunsOneAtATime() && object->RunQueueMarks().runningEntries > 0) return 0;
        if (object->Poll() == PollBusy) return 0;
        ReportRunEntry(entry, LevelFor(object->ReportFlags(), ReportBeginAtLevel1), "ExecBegin",
                       nullptr);
        if (object->BeforeExecute(context) < 0) return -1;
        object->Execute(context);
        entry->SetState(EntryRunning);
        ++object->RunQueueMarks().runningEntries;
        return 1;
    }
    if (entry->State() != EntryRunning || RecordsHeld(object)) return 0;

    switch (object->Poll()) {
    case PollEnd:
        ReportResult(entry, LevelFor(object->ReportFlags(), ReportEndAtLevel1), "ExecEnd");
        // The ended run gives up its place first, so that in a full queue a
        // chain goes on into its next object.
        FinishEntry(entry);
        return FollowEnd(entry);
    case PollStop:
        ReportRunEntry(entry, kLevelMilestone, "Stop", nullptr);
        FinishEntry(entry);
        return 1;
    case PollMulti:
        ReportResult(entry, kLevelMilestone, "ExecMulti");
        return FollowRecord(entry);
    default:
        return 0;
    }
}

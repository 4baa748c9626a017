// One task pool: the header values of its file, its objects in file order,
// the links between their plugs and its run queue. The pool owns all three
// lists and frees them with itself.
#pragma once

#include <cstdint>

#include "engine/drawing.h"
#include "engine/keywords.h"
#include "engine/object_owner.h"
#include "engine/run_index.h"
#include "engine/spare_run_contexts.h"
#include "foundation/datetime.h"

class OBJECT;
class OBJECT_LINK;
class OBJECT_PLUG;
class RUN_CONTEXT;
class RUN_ENTRY;
class RUN_LINEAGE;
class XML_DOCUMENT;
class XML_ELEMENT;

enum TASK_POOL_HEADER_ID {
    PoolHeaderRaster = 3001,
    PoolHeaderGrid = 3002,
    PoolHeaderVersion = 3003,
    PoolHeaderDemo = 3004,
    PoolHeaderReadOnly = 3005,
    PoolHeaderName = 3006,
};

extern const ATTRIBUTE_ENTRY TaskPoolHeaderTable[];
extern const int TaskPoolHeaderTableCount;

// Flags of the readers and writers.
enum {
    PoolWriteSelectedOnly = 1,  // writers: only selected objects and marked links
    PoolMarkLoadedSelected = 2, // readers: mark what they load as selected
};

// LoadObjects' answer for an element whose keyword names a class this build
// does not have; the keyword is kept for the report (MissingClassKeyword).
constexpr int kObjectClassMissing = -40;

constexpr int kPoolVersionCapacity = 100;
constexpr int kPoolNameCapacity = 200;

class TASK_POOL final : public OBJECT_OWNER {
public:
    TASK_POOL() = default;
    ~TASK_POOL();
    TASK_POOL(const TASK_POOL&) = delete;
    TASK_POOL& operator=(const TASK_POOL&) = delete;

    // Files and elements. The file operations report their failures.
    int LoadTaskPoolFile(const char* path);
    int LoadTaskPoolElement(XML_ELEMENT* element);
    int LoadObjects(XML_ELEMENT* element, int flags);
    int LoadLinks(XML_ELEMENT* element, int flags);
    int SaveTaskPoolFile(const char* path, int flags);
    int SaveTaskPoolElement(XML_ELEMENT* element, int flags);
    const char* MissingClassKeyword() const { return missingClassKeyword_; }

    OBJECT* CreateObjectByType(int32_t code);

    // Object and link lists.
    void AddObject(OBJECT* object);
    void AddLink(OBJECT_LINK* link);
    void ClearObjects();
    void ClearLinks();
    OBJECT* FindObjectByName(const char* name, const OBJECT* skip) const;
    // 0, or -2 when the new name could not be stored.
    int MakeNameUnique(OBJECT* object);

    // Header values as text; -1 for an id or name not in the header table.
    int GetHeaderText(int32_t id, char* buffer, int capacity) const;
    int SetHeaderText(int32_t id, const char* text);
    int SetHeaderByName(const char* name, const char* text);

    // Editing operations of a front end.
    int CopyFromPool(TASK_POOL* other);
    void PasteTaskPoolText(const char* text);
    void MergeTaskPool(TASK_POOL* other);
    OBJECT_LINK* FindLinkToPlug(const OBJECT_PLUG* plug) const;
    OBJECT_LINK* FindLinkBetweenPlugs(const OBJECT_PLUG* from, const OBJECT_PLUG* to) const;
    void SelectObjectsInRect(const RECT32& rect);
    void SelectLinksOfSelectedObjects();
    void DeleteSelectedObjects();
    void DeleteSelectedLinks();
    void DeleteObject(OBJECT* object);
    void DeleteLinksOfObject(OBJECT* object);
    void DeleteLink(OBJECT_LINK* link);
    int CountObjects() const;
    int CountSelectedObjects() const;
    int CountSelectedLinks() const;
    OBJECT* FirstSelectedObject() const;
    OBJECT* LastSelectedObject() const;
    OBJECT* FocusedObject() const;
    RECT32 BoundingRect(int flags) const;
    int32_t SnapToRaster(int32_t value) const;
    void OrientAllPlugs();

    OBJECT* FirstObject() const { return firstObject_; }
    OBJECT* LastObject() const { return lastObject_; }
    OBJECT_LINK* LastLink() const { return lastLink_; }
    int32_t Modified() const { return modified_; }
    int32_t ReadOnly() const { return readOnly_; }
    void SetReadOnly(int32_t value) { readOnly_ = value; }
    int32_t Demo() const { return demo_; }
    void SetDemo(int32_t value) { demo_ = value; }
    int32_t Raster() const { return raster_; }
    int32_t Grid() const { return grid_; }

    // The run queue.
    // The runs a queue holds that are not done yet; a run beyond them is
    // not queued, so a pool whose runs multiply keeps its memory bounded.
    static constexpr int32_t kRunQueueBound = 100000;
    // How long one tick walks the queue before it yields; the walk goes on
    // at the next tick from the entry where it stopped.
    static constexpr int64_t kTickWalkMs = 100;
    int StartTaskPool();
    void StopTaskPool();
    // Kill for every object, in load order. A worker asked to stop joins the
    // stop batch under way (engine/stop_batch.h), if any, and the run queue
    // is to stay until that batch has finished.
    void KillObjects();
    // The steps with progress; at least 1 when the walk ran out of its time
    // and goes on at the next tick; -1 on failure.
    int TickTaskPool();
    // True when a tick at any moment from now until before *until would do
    // nothing: no run is queued and every event stays quiet that long.
    bool QuietUntil(const DATE_TIME& now, DATE_TIME* until);
    // The runs queued belong to the lineage, when one is given.
    int FollowLinks(OBJECT* object, RUN_CONTEXT* context, RUN_LINEAGE* lineage = nullptr);
    int EnqueueRun(OBJECT* object, RUN_CONTEXT* context, RUN_LINEAGE* lineage = nullptr);
    void RemoveRunEntry(RUN_ENTRY* entry);
    void ClearRunQueue();
    // 1 progress, 0 nothing, -1 failure.
    int StepRunEntry(RUN_ENTRY* entry);
    void ReportRunEntry(RUN_ENTRY* entry, int level, const char* key, const char* insert1);
    RUN_ENTRY* FirstEntry() const { return firstEntry_; }
    int32_t QueuedRuns() const { return queuedRuns_; }
    void SetRunQueueBoundForTesting(int32_t bound) { runQueueBound_ = bound; }

    // What the objects ask of their pool.
    int ForwardRunReport(int level, const char* key, const char* objectName, RUN_CONTEXT* context,
                         const char* insert1, const char* insert2, const char* insert3,
                         const char* insert4) override;
    int PreExecuteAnswer(OBJECT* object, RUN_CONTEXT* context) override;
    void MarkModified() override { modified_ = 1; }
    void SnapRectToRaster(RECT32* rect) override;
    OBJECT_LINK* FirstLink() override { return firstLink_; }

private:
    // A document with its root to fill; null, reported, when it cannot be
    // had (the path is the report's insert and may be null).
    static XML_DOCUMENT* NewDocumentToWrite(const char* path);
    void UnlinkObject(OBJECT* object);
    void RemoveEntriesOf(OBJECT* object);
    void FinishEntry(RUN_ENTRY* entry);
    bool RecordsHeld(const OBJECT* object) const;
    int FollowRecord(RUN_ENTRY* entry);
    // Follows the links of an ended run, in the object's end lineage if it
    // has one.
    int FollowEnd(RUN_ENTRY* entry);
    void ReportQueueFull(OBJECT* object, RUN_CONTEXT* context);
    void ReportResult(RUN_ENTRY* entry, int level, const char* key);
    int CheckEvents(RUN_CONTEXT* tick);
    void SweepDoneEntries();

    OBJECT* firstObject_ = nullptr;
    OBJECT* lastObject_ = nullptr;
    OBJECT_LINK* firstLink_ = nullptr;
    OBJECT_LINK* lastLink_ = nullptr;
    RUN_ENTRY* firstEntry_ = nullptr;
    RUN_ENTRY* lastEntry_ = nullptr;
    // Where the walk of a tick that yielded goes on; null: from the front.
    RUN_ENTRY* resumeAt_ = nullptr;
    int32_t queuedRuns_ = 0;
    int32_t runQueueBound_ = kRunQueueBound;
    RUN_INDEX runIndex_;
    SPARE_RUN_CONTEXTS spareContexts_;
    char version_[kPoolVersionCapacity] = "1.0.0.0";
    char name_[kPoolNameCapacity] = "";
    int32_t modified_ = 0;
    int32_t readOnly_ = 0;
    int32_t demo_ = 0;
    int32_t raster_ = 100;
    int32_t grid_ = 200;
    char missingClassKeyword_[100] = "";
};

// The message key under which a failure of LoadTaskPoolElement is reported.
const char* PoolLoadFailureKey(int code);

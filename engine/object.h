// The base of every task pool object: the attributes all objects share,
// the object's plugs, its place in the pool's object list, the run context of
// its current run and the protocol file, and the virtual operations through
// which the task pool reader, writer and run queue drive every class.
#pragma once

#include <cstdint>
#include <cstdio>

#include "engine/drawing.h"
#include "engine/keywords.h"
#include "foundation/datetime.h"

class OBJECT_OWNER;
class OBJECT_PLUG;
class RUN_CONTEXT;
class RUN_LINEAGE;
class XML_ELEMENT;

// The answer of Poll.
enum POLL_STATE { PollEnd = 1, PollStop = 2, PollBusy = 3, PollMulti = 4 };

// The answer of CheckEvent.
enum { EventFired = 1, EventNotFired = 2 };

// The end of the quiet of an object that will not fire again while it runs
// as it is.
inline constexpr DATE_TIME kQuietForever = {31, 12, 9999, 23, 59, 59, 0};

// ReportFlags bits: report ExecBegin / ExecEnd at level 1 rather than 4.
enum { ReportBeginAtLevel1 = 1, ReportEndAtLevel1 = 2 };

// Answers of the attribute operations besides 0. A derived class handles
// its own names and ids only when its base answered AttributeUnknown, and
// passes every other answer on.
enum { AttributeUnknown = -1, AttributeNoMemory = -2 };

enum OBJECT_ATTRIBUTE_ID {
    ObjAttrActive = 10,
    ObjAttrName = 11,
    ObjAttrOutline = 12,
    ObjAttrClearVars = 13,
    ObjAttrCreateVars = 14,
    ObjAttrSelect = 15,
    ObjAttrQualifier = 16,
    ObjAttrBreakPoint = 17,
    ObjAttrProtocolFile = 18,
};

// Select values of an editing front end.
enum { NotSelected = 0, SelectFocused = 1, SelectSelected = 2 };

extern const ATTRIBUTE_ENTRY ObjectAttributeTable[];
extern const int ObjectAttributeTableCount;

class OBJECT {
public:
    explicit OBJECT(OBJECT_OWNER* owner);
    OBJECT(const OBJECT&) = delete;
    OBJECT& operator=(const OBJECT&) = delete;

    // The fifteen operations, in this order.
    virtual ~OBJECT();
    virtual int GetAttributeText(int32_t id, char* buffer, int capacity);
    virtual int SetAttributeByName(const char* name, const char* text);
    virtual int SetAttributeText(int32_t id, const char* text);
    // 0, or a negative XML_RESULT code that makes the whole file fail.
    virtual int LoadFromElement(XML_ELEMENT* element);
    virtual int SaveToElement(XML_ELEMENT* element);
    virtual int AcceptsLinks();
    // A negative answer aborts the start of the pool.
    virtual int Reset();
    virtual void Execute(RUN_CONTEXT* context);
    virtual void Kill();
    virtual void ListOutputVariables(char* buffer, int capacity);
    virtual int Poll();
    virtual int CheckEvent(RUN_CONTEXT* context);
    // True when CheckEvent, asked at any moment from now (the pass's local
    // time) until before *until, would answer EventNotFired and change
    // nothing; false when that is not known. A class that overrides
    // CheckEvent says here when it is quiet.
    virtual bool QuietUntil(const DATE_TIME& now, DATE_TIME* until);
    // The plug Id whose links the run with this context follows; 0 for
    // every link. The run's own context is passed because several runs of
    // one object may be under way, and the current one is the latest only.
    virtual int32_t LinkPlugFilter(RUN_CONTEXT* context);
    virtual int ReportFlags();

    // The lineage of the runs that this object's records start, or null
    // for none. An object with a lineage hands one hold on it over with
    // each PollMulti, taken when it made the record; the run queue gives
    // it back once the record's links are followed, so the count never
    // falls to nothing between a record and its runs.
    virtual RUN_LINEAGE* RecordLineage() { return nullptr; }
    // The lineage that the runs of the object's end (PollEnd) join, for an
    // object that must know when they are done; null for none. It hands one
    // hold over with the answer, which the run queue gives back once the
    // end's links are followed.
    virtual RUN_LINEAGE* EndLineage() { return nullptr; }

    // Writes each row's value in table order, as the row's kind says.
    int SaveAttributeTable(XML_ELEMENT* element, const ATTRIBUTE_ENTRY* table, int count);

    // Run support. The context is accepted for the report's sake only.
    int ReportRun(int level, const char* key, RUN_CONTEXT* context, const char* insert1 = nullptr,
                  const char* insert2 = nullptr, const char* insert3 = nullptr,
                  const char* insert4 = nullptr);
    int BeforeExecute(RUN_CONTEXT* context);
    // Appends "Qualifier.name,type" (TAB-separated from earlier entries).
    void AppendOutputVariable(char* buffer, int capacity, const char* name, int32_t type);

    // The protocol file of a run; written by one worker at a time. Opening
    // and writing exist in the Windows tree only.
    void OpenProtocolFile();
    void WriteProtocolLine(const char* key, const char* insert1 = nullptr,
                           const char* insert2 = nullptr, const char* insert3 = nullptr,
                           const char* insert4 = nullptr);
    void CloseProtocolFile();
    // Forgets the protocol file without closing it: a worker thread ended
    // inside a write may have left the stream's lock held, and closing the
    // stream would then wait for ever. The stream is lost.
    void AbandonProtocolFile() { protocolStream_ = nullptr; }

    // The owner's object list.
    OBJECT_OWNER* Owner() const { return owner_; }
    void SetOwner(OBJECT_OWNER* owner) { owner_ = owner; }
    OBJECT* Next() const { return next_; }
    void SetNext(OBJECT* object) { next_ = object; }
    OBJECT* Prev() const { return previous_; }
    void SetPrev(OBJECT* object) { previous_ = object; }
    OBJECT* FirstInList();
    void Unlink();

    // Names; a null name counts as "".
    const char* ObjectName() const { return name_; }
    void CopyObjectName(char* buffer, int capacity) const;
    int SetObjectName(const char* text);
    int CompareObjectName(const char* text) const;
    int32_t IsActive() const { return active_; }

    // An object that works across ticks (a worker thread, or records or a
    // wait handled inside Poll) runs one entry at a time: while it has a
    // running entry the run queue asks no start test of its pending ones,
    // as that Poll would take what belongs to the earlier run.
    bool RunsOneAtATime() const { return runsOneAtATime_; }
    // An object that hands out records inside Poll (each a PollMulti): while
    // its pool's queue is full the run queue does not poll its running
    // entry, so the record waits in the object instead of being lost.
    bool DeliversRecords() const { return deliversRecords_; }

    // Written by the run queue alone: the object's entries now running, and
    // whether a run refused because the object is inactive, or because the
    // queue was full, was reported;
    // and by the base CheckEvent, which never fires, that the tick need not
    // ask this object again (a class that fires must not call it).
    struct RUN_QUEUE_MARKS {
        int32_t runningEntries = 0;
        bool inactiveReported = false;
        bool queueFullReported = false;
        bool firesNever = false;
    };
    RUN_QUEUE_MARKS& RunQueueMarks() { return runQueueMarks_; }

    // Values the classes read for their outputs and protocol.
    const char* Qualifier() const { return qualifier_; }
    const char* ProtocolFile() const { return protocolFile_; }
    int32_t ClearVarsFlag() const { return clearVars_; }
    int32_t CreateVarsFlag() const { return createVars_; }
    RUN_CONTEXT* CurrentRunContext() const { return currentContext_; }

    // Plugs, owned by the object.
    void AddPlug(OBJECT_PLUG* plug);
    OBJECT_PLUG* FirstPlug() const { return firstPlug_; }
    OBJECT_PLUG* FindPlugById(int32_t id) const;
    int32_t FindPlugIdByVal(int32_t value) const;
    OBJECT_PLUG* FindPlugByType(int32_t type) const;
    OBJECT_PLUG* FindPlugByVal(int32_t value) const;
    int32_t NextPlugId() const;
    int IsDirectionFree(int32_t angle) const;

    // Editing front end.
    void GetOutline(RECT32* rect) const;
    void MoveBy(int32_t dx, int32_t dy);
    void MoveTo(int32_t x, int32_t y);
    int32_t SelectState() const { return select_; }
    void FocusObject();
    void MarkSelected() { select_ = SelectSelected; }
    void Deselect() { select_ = NotSelected; }
    void ToggleActive();
    void ToggleBreakPoint();
    int32_t HasBreakPoint() const { return breakPoint_; }
    void MarkPoolModified();

protected:
    // Looks the name up in one class's table and sets the row's id through
    // the virtual SetAttributeText; AttributeUnknown when it is not there.
    int SetAttributeFromTable(const ATTRIBUTE_ENTRY* table, int count, const char* name,
                              const char* text);
    // Replaces a heap text by a copy of text (null stores none). When the
    // copy cannot be had the old text stays and AttributeNoMemory is answered.
    static int StoreText(char** field, const char* text);
    void SetCurrentRunContext(RUN_CONTEXT* context) { currentContext_ = context; }
    // Called by the constructors of the classes that work across ticks.
    void SetRunsOneAtATime() { runsOneAtATime_ = true; }
    // Called by the constructors of the classes that deliver records.
    void SetDeliversRecords() { deliversRecords_ = true; }

private:
    int LoadPlugs(XML_ELEMENT* plugs);
    int SavePlugs(XML_ELEMENT* plugs);

    OBJECT_OWNER* owner_;
    OBJECT* previous_ = nullptr;
    OBJECT* next_ = nullptr;
    OBJECT_PLUG* firstPlug_ = nullptr;
    OBJECT_PLUG* lastPlug_ = nullptr;
    RUN_CONTEXT* currentContext_ = nullptr;
    char* name_ = nullptr;
    RECT32 outline_ = {0, 0, 150, 150};
    int32_t active_ = 1;
    int32_t breakPoint_ = 0;
    int32_t clearVars_ = 0;
    int32_t createVars_ = 1;
    int32_t select_ = NotSelected;
    char* qualifier_ = nullptr;
    char* protocolFile_ = nullptr;
    FILE* protocolStream_ = nullptr;
    bool runsOneAtATime_ = false;
    bool deliversRecords_ = false;
    RUN_QUEUE_MARKS runQueueMarks_;
};

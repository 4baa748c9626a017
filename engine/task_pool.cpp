// The pool's lists, its header values and the names of its objects.
#include "engine/task_pool.h"

#include <cinttypes>
#include <cstring>

#include "engine/link.h"
#include "engine/object.h"
#include "engine/object_factory.h"
#include "engine/report.h"
#include "foundation/strings.h"

// Holds the pool's lists of objects and links together, turns header values into text and back,
// and finds or makes object names. The table ties each header name to an id and to the form,
// attribute or child element, in which it is written; SetHeaderByName looks up the row and hands
// its id to SetHeaderText. Every change made here to either list marks runIndex_ stale. On
// destruction the run queue goes first, then the links, then the objects, so that users go before
// what they use.
const ATTRIBUTE_ENTRY TaskPoolHeaderTable[] = {
    {"Demo", PoolHeaderDemo, AttributeAsXmlAttribute},
    {"Grid", PoolHeaderGrid, AttributeAsChild},
    {"Name", PoolHeaderName, AttributeAsXmlAttribute},
    {"Raster", PoolHeaderRaster, AttributeAsChild},
    {"ReadOnly", PoolHeaderReadOnly, AttributeAsXmlAttribute},
    {"Version", PoolHeaderVersion, AttributeAsXmlAttribute},
};
const int TaskPoolHeaderTableCount = sizeof TaskPoolHeaderTable / sizeof TaskPoolHeaderTable[0];

TASK_POOL::~TASK_POOL() {
    ClearRunQueue();
    ClearLinks();
    ClearObjects();
}

OBJECT* TASK_POOL::CreateObjectByType(int32_t code) {
    return ::CreateObjectByType(this, code);
}

// Appends at the tail, so list order is load order. Both neighbour pointers are overwritten, so an
// object coming from another pool must be unlinked there first. From here on the pool frees the
// object.
void TASK_POOL::AddObject(OBJECT* object) {
    if (object == nullptr) return;
    object->SetNext(nullptr);
    object->SetPrev(lastObject_);
    if (lastObject_ != nullptr)
        lastObject_->SetNext(object);
    else
        firstObject_ = object;
    lastObject_ = object;
    runIndex_.MarkStale();
    modified_ = 1;
}

void TASK_POOL::AddLink(OBJECT_LINK* link) {
    if (link == nullptr) return;
    link->SetNextLink(nullptr);
    link->SetPrevLink(lastLink_);
    if (lastLink_ != nullptr)
        lastLink_->SetNextLink(link);
    else
        firstLink_ = link;
    lastLink_ = link;
    runIndex_.MarkStale();
    modified_ = 1;
}

// Takes the object out without freeing it; the caller must delete it or give it to another pool.
// The list ends are moved first, while the object can still name its neighbours.
void TASK_POOL::UnlinkObject(OBJECT* object) {
    if (firstObject_ == object) firstObject_ = object->Next();
    if (lastObject_ == object) lastObject_ = object->Prev();
    object->Unlink();
    runIndex_.MarkStale();
}

void TASK_POOL::ClearObjects() {
    OBJECT* object = firstObject_;
    while (object != nullptr) {
        // The successor is read before the delete, as it is stored in the object itself.
        OBJECT* next = object->Next();
        delete object;
        object = next;
    }
    firstObject_ = nullptr;
    lastObject_ = nullptr;
    runIndex_.MarkStale();
}

void TASK_POOL::ClearLinks() {
    OBJECT_LINK* link = firstLink_;
    while (link != nullptr) {
        OBJECT_LINK* next = link->NextLink();
        delete link;
        link = next;
    }
    firstLink_ = nullptr;
    lastLink_ = nullptr;
    runIndex_.MarkStale();
}

// Gives the first match in list order. Passing an object as skip asks whether some other object
// bears the name; null skips nothing.
OBJECT* TASK_POOL::FindObjectByName(const char* name, const OBJECT* skip) const {
    for (OBJECT* object = firstObject_; object != nullptr; object = object->Next()) {
        if (object != skip && object->CompareObjectName(name) == 0) return object;
    }
    return nullptr;
}

// The number always stays whole: a candidate cut at its capacity would lose
// digits, and then every further candidate could be the same name.
int TASK_POOL::MakeNameUnique(OBJECT* object) {
    if (object == nullptr || FindObjectByName(object->ObjectName(), object) == nullptr) return 0;
    char base[kPoolNameCapacity];
    object->CopyObjectName(base, sizeof base);
    int32_t number = SplitTrailingNumber(base);
    // Without a trailing number counting starts at 2, so a second "A" becomes "A 2"; with one it
    // goes on from there, so "A 7" tries 8 next. The 64-bit counter keeps the step past INT32_MAX
    // from overflowing.
    int64_t k = number == -1 ? 2 : static_cast<int64_t>(number) + 1;
    TrimRight(base);
    char candidate[kPoolNameCapacity];
    for (;; ++k) {
        char digits[24];
        int digitCount = FormatBounded(digits, sizeof digits, "%" PRId64, k);
        // One place is for the terminator and one for the space: of 200, a one-digit number leaves
        // 197 for the base and a two-digit one 196. The base is trimmed again after a cut, which
        // may have left a space at its end.
        int room = kPoolNameCapacity - 1 - 1 - digitCount;
        if (static_cast<int>(strlen(base)) > room) {
            base[room] = '\0';
            TrimRight(base);
        }
        FormatBounded(candidate, sizeof candidate, "%s %s", base, digits);
        if (FindObjectByName(candidate, object) == nullptr) break;
    }
    return object->SetObjectName(candidate) < 0 ? -2 : 0;
}

int TASK_POOL::GetHeaderText(int32_t id, char* buffer, int capacity) const {
    switch (id) {
    case PoolHeaderRaster: IntToString(raster_, buffer, capacity); return 0;
    case PoolHeaderGrid: IntToString(grid_, buffer, capacity); return 0;
    case PoolHeaderVersion: CopyBounded(buffer, version_, capacity); return 0;
    case PoolHeaderDemo: IntToString(demo_, buffer, capacity); return 0;
    case PoolHeaderReadOnly: IntToString(readOnly_, buffer, capacity); return 0;
    case PoolHeaderName: CopyBounded(buffer, name_, capacity); return 0;
    // An unknown id still leaves an empty text in the buffer, so the caller can read it without
    // looking at the result.
    default: CopyBounded(buffer, "", capacity); return -1;
    }
}

int TASK_POOL::SetHeaderText(int32_t id, const char* text) {
    switch (id) {
    case PoolHeaderRaster: raster_ = ToLong(text); return 0;
    case PoolHeaderGrid: grid_ = ToLong(text); return 0;
    case PoolHeaderVersion: CopyBounded(version_, text, sizeof version_); return 0;
    case PoolHeaderDemo: demo_ = ToLong(text); return 0;
    case PoolHeaderReadOnly: readOnly_ = ToLong(text); return 0;
    case PoolHeaderName: CopyBounded(name_, text, sizeof name_); return 0;
    default: return -1;
    }
}

int TASK_POOL::SetHeaderByName(const char* name, const char* text) {
    const ATTRIBUTE_ENTRY* row =
        FindAttributeEntry(TaskPoolHeaderTable, TaskPoolHeaderTableCount, name);
    // A name outside the table answers -1 and changes nothing. LoadTaskPoolElement relies on this,
    // as it offers every attribute and child element here.
    return row != nullptr ? SetHeaderText(row->id, text) : -1;
}

int TASK_POOL::ForwardRunReport(int level, const char* key, const char* objectName,
                                RUN_CONTEXT*, const char* insert1, const char* insert2,
                                const char* insert3, const char* insert4) {
    ReportRunInfo(level, key, objectName, insert1, insert2, insert3, insert4);
    return 0;
}

int TASK_POOL::PreExecuteAnswer(OBJECT*, RUN_CONTEXT*) {
    return 0;
}

// The operations of an editing front end on a pool: copy, paste and merge,
// selection, deletion, counts, geometry and plug directions. The service
// itself never calls them.
#include <cstdlib>
#include <memory>
#include <new>

#include "engine/link.h"
#include "engine/object.h"
#include "engine/plug.h"
#include "engine/report.h"
#include "engine/task_pool.h"
#include "foundation/strings.h"
#include "foundation/xml/xml_document.h"

// Changes a pool on behalf of an editor by walking its object and link lists. Copying and pasting
// both go through the TASKPOOL element form: CopyFromPool saves the other pool into a document and
// loads that here, replacing the contents, while PasteTaskPoolText loads into a temporary pool
// whose objects and links MergeTaskPool then moves over. Deletions end in DeleteObject and
// DeleteLink, which keep the list ends, the run index and modified_ in step. Raster snapping works
// on single values and, through a rectangle's centre, on whole outlines.
int TASK_POOL::CopyFromPool(TASK_POOL* other) {
    if (other == nullptr) return -1;
    std::unique_ptr<XML_DOCUMENT> document(NewDocumentToWrite(nullptr));
    if (!document) return -1;
    XML_ELEMENT* root = document->RootElement();
    int result = other->SaveTaskPoolElement(root, 0);
    // Loading empties this pool first, so it runs only after the other pool was saved without
    // error; a failed save leaves this pool as it was.
    if (result >= 0) result = LoadTaskPoolElement(root);
    if (result < 0) {
        ReportMessage(MessageError, PoolLoadFailureKey(result));
        return -1;
    }
    return 0;
}

void TASK_POOL::PasteTaskPoolText(const char* text) {
    std::unique_ptr<XML_DOCUMENT> document(new (std::nothrow) XML_DOCUMENT);
    if (!document) return;
    int32_t line = 0;
    int32_t column = 0;
    // Text that does not parse, or whose root is not TASKPOOL, is dropped without a message from
    // here, so pasting unrelated text does nothing.
    if (document->ParseText(text, &line, &column) != XML_OK) return;
    XML_ELEMENT* root = document->RootElement();
    if (root == nullptr || CompareExact(root->ElementName(), "TASKPOOL") != 0) return;
    std::unique_ptr<TASK_POOL> pasted(new (std::nothrow) TASK_POOL);
    if (!pasted) {
        ReportMessage(MessageError, "AllocMemory");
        return;
    }
    // Loading into a pool of its own means that a failure halfway leaves this pool untouched.
    // After the merge the temporary pool is empty and is freed on return.
    int result = pasted->LoadTaskPoolElement(root);
    if (result < 0) {
        ReportMessage(MessageError, PoolLoadFailureKey(result));
        return;
    }
    MergeTaskPool(pasted.get());
}

// Moves objects and links rather than copying them; the header values of the other pool are not
// taken over. Merging a pool with itself is refused, because each object taken from the head would
// be appended again and the loop would not end.
void TASK_POOL::MergeTaskPool(TASK_POOL* other) {
    if (other == nullptr || other == this) return;
    // Queued runs refer to the other pool's objects, so they go before those objects change owner.
    other->ClearRunQueue();
    while (OBJECT* object = other->firstObject_) {
        other->UnlinkObject(object);
        object->SetOwner(this);
        object->MarkSelected();
        AddObject(object);
        // Links hold plugs and not names, so renaming an object here does not break the links
        // moved below.
        MakeNameUnique(object);
    }
    while (OBJECT_LINK* link = other->firstLink_) {
        other->firstLink_ = link->NextLink();
        link->DetachLink();
        AddLink(link);
    }
    // The loop advances only firstLink_, so the tail still points at a link that now belongs to
    // this pool and must be reset by hand.
    other->lastLink_ = nullptr;
    other->runIndex_.MarkStale();
}

OBJECT_LINK* TASK_POOL::FindLinkToPlug(const OBJECT_PLUG* plug) const {
    for (OBJECT_LINK* link = firstLink_; link != nullptr; link = link->NextLink()) {
        if (link->LinkToPlug() == plug) return link;
    }
    return nullptr;
}

OBJECT_LINK* TASK_POOL::FindLinkBetweenPlugs(const OBJECT_PLUG* from,
                                             const OBJECT_PLUG* to) const {
    for (OBJECT_LINK* link = firstLink_; link != nullptr; link = link->NextLink()) {
        if (link->LinkFromPlug() == from && link->LinkToPlug() == to) return link;
    }
    return nullptr;
}

void TASK_POOL::SelectObjectsInRect(const RECT32& rect) {
    for (OBJECT* object = firstObject_; object != nullptr; object = object->Next()) {
        RECT32 outline;
        object->GetOutline(&outline);
        if (RectContains(rect, outline)) object->FocusObject();
    }
}

// Selects a link only when both of its ends are selected. This suits saving with
// PoolWriteSelectedOnly, since LoadLinks skips a link whose end it cannot find. Links already
// selected are not deselected.
void TASK_POOL::SelectLinksOfSelectedObjects() {
    for (OBJECT_LINK* link = firstLink_; link != nullptr; link = link->NextLink()) {
        OBJECT* from = link->LinkFromObject();
        OBJECT* to = link->LinkToObject();
        if (from != nullptr && to != nullptr && from->SelectState() != NotSelected &&
            to->SelectState() != NotSelected)
            link->SelectLink();
    }
}

void TASK_POOL::DeleteSelectedObjects() {
    OBJECT* object = firstObject_;
    while (object != nullptr) {
        // DeleteObject frees this object and links, but no other object, so the saved successor
        // stays valid.
        OBJECT* next = object->Next();
        if (object->SelectState() != NotSelected) DeleteObject(object);
        object = next;
    }
}

void TASK_POOL::DeleteSelectedLinks() {
    OBJECT_LINK* link = firstLink_;
    while (link != nullptr) {
        OBJECT_LINK* next = link->NextLink();
        if (link->IsLinkSelected() != 0) DeleteLink(link);
        link = next;
    }
}

// Its queued runs go with it, as they would otherwise point at freed memory.
void TASK_POOL::DeleteObject(OBJECT* object) {
    if (object == nullptr) return;
    // Links go first, while the object's plugs still exist, then its queue entries, and only then
    // the object itself.
    DeleteLinksOfObject(object);
    RemoveEntriesOf(object);
    UnlinkObject(object);
    delete object;
    modified_ = 1;
}

// A link from the object to itself matches once and is deleted once. The pool counts as modified
// even when no link matched.
void TASK_POOL::DeleteLinksOfObject(OBJECT* object) {
    OBJECT_LINK* link = firstLink_;
    while (link != nullptr) {
        OBJECT_LINK* next = link->NextLink();
        if (link->LinkFromObject() == object || link->LinkToObject() == object) DeleteLink(link);
        link = next;
    }
    modified_ = 1;
}

void TASK_POOL::DeleteLink(OBJECT_LINK* link) {
    if (link == nullptr) return;
    // The ends are moved before DetachLink, while the link still knows its neighbours.
    if (firstLink_ == link) firstLink_ = link->NextLink();
    if (lastLink_ == link) lastLink_ = link->PrevLink();
    link->DetachLink();
    delete link;
    runIndex_.MarkStale();
    modified_ = 1;
}

int TASK_POOL::CountObjects() const {
    int count = 0;
    for (OBJECT* object = firstObject_; object != nullptr; object = object->Next()) ++count;
    return count;
}

int TASK_POOL::CountSelectedObjects() const {
    int count = 0;
    for (OBJECT* object = firstObject_; object != nullptr; object = object->Next())
        if (object->SelectState() != NotSelected) ++count;
    return count;
}

int TASK_POOL::CountSelectedLinks() const {
    int count = 0;
    for (OBJECT_LINK* link = firstLink_; link != nullptr; link = link->NextLink())
        if (link->IsLinkSelected() != 0) ++count;
    return count;
}

OBJECT* TASK_POOL::FirstSelectedObject() const {
    for (OBJECT* object = firstObject_; object != nullptr; object = object->Next())
        if (object->SelectState() != NotSelected) return object;
    return nullptr;
}

OBJECT* TASK_POOL::LastSelectedObject() const {
    for (OBJECT* object = lastObject_; object != nullptr; object = object->Prev())
        if (object->SelectState() != NotSelected) return object;
    return nullptr;
}

OBJECT* TASK_POOL::FocusedObject() const {
    for (OBJECT* object = firstObject_; object != nullptr; object = object->Next())
        if (object->SelectState() == SelectFocused) return object;
    return nullptr;
}

RECT32 TASK_POOL::BoundingRect(int flags) const {
    RECT32 bounds = {0, 0, 0, 0};
    // Marks whether an outline was taken yet. Growing from the zero rectangle instead would pull
    // the origin in: a lone object at left 100 would give left 0. With no matching object the zero
    // rectangle is the answer.
    bool any = false;
    for (OBJECT* object = firstObject_; object != nullptr; object = object->Next()) {
        if ((flags & PoolWriteSelectedOnly) && object->SelectState() == NotSelected) continue;
        RECT32 outline;
        object->GetOutline(&outline);
        if (!any) {
            bounds = outline;
            any = true;
            continue;
        }
        if (outline.left < bounds.left) bounds.left = outline.left;
        if (outline.top < bounds.top) bounds.top = outline.top;
        if (outline.right > bounds.right) bounds.right = outline.right;
        if (outline.bottom > bounds.bottom) bounds.bottom = outline.bottom;
    }
    return bounds;
}

// Rounds to the nearest multiple of the raster, with halves going away from zero: at raster 100,
// 149 gives 100, 150 gives 200 and -150 gives -200. Raster 0 turns snapping off.
int32_t TASK_POOL::SnapToRaster(int32_t value) const {
    if (raster_ == 0) return value;
    // Wide arithmetic: a raster or coordinate near the limits read from a
    // file must not overflow.
    int64_t step = raster_;
    int64_t magnitude = value < 0 ? -static_cast<int64_t>(value) : value;
    int64_t snapped = (magnitude + step / 2) / step * step;
    if (value < 0) snapped = -snapped;
    // Rounding up can leave the 32-bit range: at raster 1000, 2147483647 becomes 2147484000 and is
    // held at INT32_MAX, which is then no multiple of the raster.
    if (snapped > INT32_MAX) return INT32_MAX;
    if (snapped < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(snapped);
}

// Snaps the centre and shifts all edges by the same amount, so the size stays as it is. At raster
// 100, left 0 and right 130 have their centre at 65, which moves to 100, so the edges become 35
// and 165.
void TASK_POOL::SnapRectToRaster(RECT32* rect) {
    if (rect == nullptr || raster_ == 0) return;
    int32_t width = rect->right - rect->left;
    int32_t height = rect->bottom - rect->top;
    int32_t centreX = rect->left + width / 2;
    int32_t centreY = rect->top + height / 2;
    int32_t dx = SnapToRaster(centreX) - centreX;
    int32_t dy = SnapToRaster(centreY) - centreY;
    rect->left += dx;
    rect->right += dx;
    rect->top += dy;
    rect->bottom += dy;
}

void TASK_POOL::OrientAllPlugs() {
    for (OBJECT* object = firstObject_; object != nullptr; object = object->Next()) {
        for (OBJECT_PLUG* plug = object->FirstPlug(); plug != nullptr; plug = plug->NextPlug()) {
            int32_t angle = plug->PlugLinkAngle();
            // A negative angle leaves the plug's direction as it is.
            if (angle >= 0) plug->AutoPlugDirection(angle);
        }
    }
}

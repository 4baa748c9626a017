/*
 * Builds the event list and the link map in one walk each, and later trims the events that turned
 * out never to fire.
 */
#include "engine/run_index.h"

#include <new>

#include "engine/link.h"
#include "engine/object.h"

bool RUN_INDEX::Refresh(OBJECT* firstObject, OBJECT_LINK* firstLink) {
    if (fresh_) return usable_;
    // Set before the build, so a failed one is remembered too: later calls answer false until
    // MarkStale.
    fresh_ = true;
    usable_ = false;
    events_.clear();
    outgoing_.clear();
    try {
        for (OBJECT* object = firstObject; object != nullptr; object = object->Next()) {
            if (!object->RunQueueMarks().firesNever) events_.push_back(object);
        }
        for (OBJECT_LINK* link = firstLink; link != nullptr; link = link->NextLink()) {
            const OBJECT* from = link->LinkFromObject();
            if (from != nullptr) outgoing_[from].push_back(link);
        }
    } catch (const std::bad_alloc&) {
        events_.clear();
        outgoing_.clear();
        return false;
    }
    usable_ = true;
    return true;
}

void RUN_INDEX::DropNonEvents() {
    // Compacts in place; kept never passes the reading position, so A, B, C without B becomes A,
    // C.
    size_t kept = 0;
    for (OBJECT* object : events_) {
        if (!object->RunQueueMarks().firesNever) events_[kept++] = object;
    }
    events_.resize(kept);
}

const std::vector<OBJECT_LINK*>* RUN_INDEX::LinksFrom(const OBJECT* object) const {
    auto found = outgoing_.find(object);
    return found != outgoing_.end() ? &found->second : nullptr;
}

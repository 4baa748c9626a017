// What a tick asks of its pool's lists, kept so that a tick costs what its
// events and its queued runs cost rather than what the pool holds: the
// objects that may fire, in load order, and each object's outgoing links,
// in the pool's link order. The pool marks it stale whenever its object or
// link list changes; it is built again at the next use. When it cannot be
// built (out of memory) the run queue walks the whole lists as before.
#pragma once

#include <unordered_map>
#include <vector>

class OBJECT;
class OBJECT_LINK;

class RUN_INDEX {
public:
    void MarkStale() { fresh_ = false; }
    // Builds the index from the lists when it is stale; false when it
    // cannot be had.
    bool Refresh(OBJECT* firstObject, OBJECT_LINK* firstLink);

    // The objects whose CheckEvent is still asked, in load order.
    std::vector<OBJECT*>& Events() { return events_; }
    // Drops the objects found not to be events (their CheckEvent is the
    // base one, which never fires), keeping the order of the others.
    void DropNonEvents();
    // The links whose from-plug the object owns, in pool order; null for none.
    const std::vector<OBJECT_LINK*>* LinksFrom(const OBJECT* object) const;

private:
    bool fresh_ = false;
    bool usable_ = false;
    std::vector<OBJECT*> events_;
    std::unordered_map<const OBJECT*, std::vector<OBJECT_LINK*>> outgoing_;
};

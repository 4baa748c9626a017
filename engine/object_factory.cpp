// The classes this build can create, one row per class. A keyword of the
// type table without a row here loads as "no class", never as a shortage
// of memory.
#include "engine/object_factory.h"

#include <new>

#include "engine/event_immediate.h"
#include "engine/event_timer.h"
#include "engine/flowctl_condition.h"
#include "engine/flowctl_stop.h"

namespace {

template <class CLASS>
OBJECT* Create(OBJECT_OWNER* owner) {
    return new (std::nothrow) CLASS(owner);
}

struct OBJECT_CLASS_ROW {
    int32_t code;
    OBJECT* (*create)(OBJECT_OWNER* owner);
};

const OBJECT_CLASS_ROW kClasses[] = {
    {TypeTimer, Create<EVENT_TIMER>},
    {TypeImmediate, Create<EVENT_IMMEDIATE>},
    {TypeCondition, Create<FLOWCTL_CONDITION>},
    {TypeStop, Create<FLOWCTL_STOP>},
};

const OBJECT_CLASS_ROW* FindClass(int32_t code) {
    for (const OBJECT_CLASS_ROW& row : kClasses) {
        if (row.code == code) return &row;
    }
    return nullptr;
}

}  // namespace

bool HasObjectClass(int32_t code) {
    return FindClass(code) != nullptr;
}

OBJECT* CreateObjectByType(OBJECT_OWNER* owner, int32_t code) {
    const OBJECT_CLASS_ROW* row = FindClass(code);
    return row != nullptr ? row->create(owner) : nullptr;
}

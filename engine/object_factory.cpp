// The classes this build can create, one row per class. A keyword of the
// type table without a row here loads as "no class", never as a shortage
// of memory.
#include "engine/object_factory.h"

#include <atomic>

#include "engine/event_immediate.h"
#include "engine/event_timer.h"
#include "engine/flowctl_condition.h"
#include "engine/flowctl_stop.h"

namespace {

const OBJECT_CLASS_ROW kClasses[] = {
    {TypeTimer, CreateObjectOf<EVENT_TIMER>},
    {TypeImmediate, CreateObjectOf<EVENT_IMMEDIATE>},
    {TypeCondition, CreateObjectOf<FLOWCTL_CONDITION>},
    {TypeStop, CreateObjectOf<FLOWCTL_STOP>},
};

std::atomic<const ACTION_CLASS_FACTORY*> g_actions{nullptr};

const OBJECT_CLASS_ROW* FindClass(int32_t code) {
    return FindClassRow(kClasses, sizeof kClasses / sizeof kClasses[0], code);
}

}  // namespace

const OBJECT_CLASS_ROW* FindClassRow(const OBJECT_CLASS_ROW* rows, int count, int32_t code) {
    for (int i = 0; i < count; ++i) {
        if (rows[i].code == code) return &rows[i];
    }
    return nullptr;
}

void SetActionClassFactory(const ACTION_CLASS_FACTORY* factory) {
    g_actions.store(factory, std::memory_order_release);
}

bool HasObjectClass(int32_t code) {
    if (FindClass(code) != nullptr) return true;
    const ACTION_CLASS_FACTORY* actions = g_actions.load(std::memory_order_acquire);
    return actions != nullptr && actions->has(code);
}

OBJECT* CreateObjectByType(OBJECT_OWNER* owner, int32_t code) {
    const OBJECT_CLASS_ROW* row = FindClass(code);
    if (row != nullptr) return row->create(owner);
    const ACTION_CLASS_FACTORY* actions = g_actions.load(std::memory_order_acquire);
    if (actions == nullptr || !actions->has(code)) return nullptr;
    return actions->create(owner, code);
}

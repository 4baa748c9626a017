/*
 * Defines the members that need complete types, as deleting the context does.
 */
#include "engine/run_entry.h"

#include "engine/object.h"
#include "engine/run_context.h"

RUN_ENTRY::~RUN_ENTRY() {
    delete context_;
}

const char* RUN_ENTRY::ObjectName() const {
    return object_ != nullptr ? object_->ObjectName() : nullptr;
}

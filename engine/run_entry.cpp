/*
 * Counts the entry in its lineage from construction to destruction.
 */
#include "engine/run_entry.h"

#include "engine/object.h"
#include "engine/run_context.h"
#include "engine/run_lineage.h"

RUN_ENTRY::RUN_ENTRY(OBJECT* object, RUN_CONTEXT* context, RUN_LINEAGE* lineage)
    : context_(context), object_(object), lineage_(lineage) {
    if (lineage_ != nullptr) lineage_->Hold();
}

RUN_ENTRY::~RUN_ENTRY() {
    // Null after TakeContext, so a context handed on survives.
    delete context_;
    // The last release calls the lineage's emptied hook, if set.
    if (lineage_ != nullptr) lineage_->Release();
}

const char* RUN_ENTRY::ObjectName() const {
    return object_ != nullptr ? object_->ObjectName() : nullptr;
}

/*
 * Lends run contexts from a last-in, first-out array that owns them only between Give and Take.
 */
#include "engine/spare_run_contexts.h"

#include <new>

#include "engine/run_context.h"

namespace {

int64_t ValueBytes(const RUN_CONTEXT& context) {
    int64_t bytes = 0;
    for (const VARIABLE* v = context.First(); v != nullptr; v = v->next) bytes += v->Length();
    return bytes;
}

}  // namespace

SPARE_RUN_CONTEXTS::~SPARE_RUN_CONTEXTS() {
    while (count_ > 0) delete kept_[--count_];
}

RUN_CONTEXT* SPARE_RUN_CONTEXTS::Take() {
    if (count_ > 0) return kept_[--count_];
    return new (std::nothrow) RUN_CONTEXT;
}

void SPARE_RUN_CONTEXTS::Give(RUN_CONTEXT* context) {
    if (context == nullptr) return;
    // Only value lengths count, not names: 65536 bytes in total are still kept, 65537 are freed.
    if (count_ == kKept || ValueBytes(*context) > kKeptValueBytes) {
        delete context;
        return;
    }
    kept_[count_++] = context;
}

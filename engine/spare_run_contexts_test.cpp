#include "engine/spare_run_contexts.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/run_context.h"

// Kept contexts come back as they were given, the last first; a full store
// or a context with large values frees instead of keeping.
TEST(SpareRunContexts, KeepsABoundedNumberOfSmallContexts) {
    SPARE_RUN_CONTEXTS spares;
    RUN_CONTEXT* fresh = spares.Take();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->First(), nullptr);
    fresh->SetTextVariable("a", "x");
    spares.Give(fresh);
    EXPECT_EQ(spares.Take(), fresh);
    spares.Give(fresh);

    RUN_CONTEXT* large = new RUN_CONTEXT;
    const std::string body(SPARE_RUN_CONTEXTS::kKeptValueBytes + 1, 'b');
    large->SetTextVariable("Body", body.c_str());
    spares.Give(large);  // freed: the sanitizer sees any leak or later use
    RUN_CONTEXT* next = spares.Take();
    EXPECT_EQ(next, fresh);

    RUN_CONTEXT* given[SPARE_RUN_CONTEXTS::kKept + 1];
    for (RUN_CONTEXT*& c : given) c = new RUN_CONTEXT;
    for (RUN_CONTEXT* c : given) spares.Give(c);
    for (int i = SPARE_RUN_CONTEXTS::kKept - 1; i >= 0; --i) EXPECT_EQ(spares.Take(), given[i]) << i;
    for (int i = 0; i < SPARE_RUN_CONTEXTS::kKept; ++i) delete given[i];
    delete next;
    spares.Give(nullptr);
}

#include "foundation/catalogue.h"

#include <atomic>

#include "foundation/escapes.h"
#include "foundation/strings.h"

namespace {
// Written by the deliverable's main thread, read by every reporting thread.
std::atomic<int32_t> g_language{40};
}  // namespace

void SetCatalogLanguage(int32_t language) { g_language.store(language, std::memory_order_relaxed); }

int32_t GetCatalogLanguage() { return g_language.load(std::memory_order_relaxed); }

void CatalogFileName(int32_t language, char* out, int capacity) {
    FormatBounded(out, capacity, "messages-%03d.txt", static_cast<int>(language));
}

void FinishCatalogText(char* out, int capacity, const char* insert1, const char* insert2,
                       const char* insert3, const char* insert4) {
    if (out == nullptr || capacity < 1) return;
    UnescapeBackslash(out, '\\');
    // Each pass scans the whole text, so a later placeholder carried in by an
    // earlier insert is filled too; a pass that would overflow stops where it is.
    ReplaceAll(out, capacity, "%1", insert1, 0);
    ReplaceAll(out, capacity, "%2", insert2, 0);
    ReplaceAll(out, capacity, "%3", insert3, 0);
    ReplaceAll(out, capacity, "%4", insert4, 0);
}

#include <cstring>

#include "foundation/strings.h"
#include "foundation/system_info.h"

// Every string counts: the '=' rule alone passes over the hidden drive
// entries, and a block need not begin with one.
void ListEnvironmentNamesFromBlock(const char* block, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return;
    out[0] = '\0';
    if (block == nullptr) return;
    int used = 0;
    for (const char* p = block; *p != '\0'; p += strlen(p) + 1) {
        char entry[2000];
        CopyBounded(entry, p, sizeof entry);
        char* equals = strchr(entry, '=');
        if (equals == nullptr) continue;
        *equals = '\0';
        if (IsBlank(entry)) continue;
        const int length = static_cast<int>(strlen(entry));
        if (used + length + 1 > capacity - 1) break;
        AppendBounded(out, entry, capacity);
        AppendBounded(out, "\t", capacity);
        used += length + 1;
    }
}

/*
 * Keeps the settings root in one static buffer, empty until it is set, and joins key paths;
 * without a subkey no trailing backslash is added.
 */
#include "foundation/registry.h"

#include "foundation/strings.h"

namespace {
char g_root[512];
}  // namespace

void SetRegistryRoot(const char* keyPath) { CopyBounded(g_root, keyPath, sizeof g_root); }

const char* GetRegistryRoot() { return g_root; }

void JoinRegistryPath(const char* keyPath, const char* subKey, char* out, int capacity) {
    if (out == nullptr || capacity < 1) return;
    CopyBounded(out, keyPath, capacity);
    if (subKey == nullptr || subKey[0] == '\0') return;
    AppendBounded(out, "\\", capacity);
    AppendBounded(out, subKey, capacity);
}

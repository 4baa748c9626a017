/*
 * Holds the three variable lists shared by the whole process and picks one by a name's prefix.
 * Each is a local static, built on first use, so no order of static initialisation matters.
 */
#include "engine/process_wide_lists.h"

#include "foundation/strings.h"

RUN_CONTEXT& SysVariableList() {
    static RUN_CONTEXT list;
    return list;
}

RUN_CONTEXT& EnvVariableList() {
    static RUN_CONTEXT list;
    return list;
}

RUN_CONTEXT& ParVariableList() {
    static RUN_CONTEXT list;
    return list;
}

namespace {
// A name shorter than four characters differs at its terminator, which ends the loop before
// anything past it is read.
bool HasPrefix(const char* name, const char* prefix) {
    for (int i = 0; i < 4; ++i) {
        char a = name[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        char b = prefix[i];
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}
}  // namespace

RUN_CONTEXT* ProcessWideListFor(const char* name) {
    if (name == nullptr) return nullptr;
    if (HasPrefix(name, "Sys.")) return &SysVariableList();
    if (HasPrefix(name, "Env.")) return &EnvVariableList();
    if (HasPrefix(name, "Par.")) return &ParVariableList();
    return nullptr;
}

bool IsProcessWideList(const RUN_CONTEXT* context) {
    return context == &SysVariableList() || context == &EnvVariableList() ||
           context == &ParVariableList();
}

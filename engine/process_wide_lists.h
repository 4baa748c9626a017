// The three process-wide variable lists. They live from process start to
// process end, are filled once at service start before any other thread
// exists, and are reached only through the lookup of a prefixed name.
#pragma once

#include "engine/run_context.h"

RUN_CONTEXT& SysVariableList();
RUN_CONTEXT& EnvVariableList();
RUN_CONTEXT& ParVariableList();

// The list that a name's first four characters ("Sys.", "Env.", "Par.", any
// case) route to, or null for an ordinary name.
RUN_CONTEXT* ProcessWideListFor(const char* name);

bool IsProcessWideList(const RUN_CONTEXT* context);

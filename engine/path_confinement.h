// Whether outside text keeps a path where the task pool put it. A pool
// that writes "{Par.Work}\drop\{LineContent}" means a name inside drop;
// the line read from a file must not choose another place. Pure: no
// operating-system call, the same answer on every build.
#pragma once

#include "engine/variable.h"

class OBJECT;
class RUN_CONTEXT;

enum PATH_CONFINEMENT {
    PathConfined = 0,
    // A ".." of outside text climbs above the folder the pool's part names.
    PathClimbsOut = 1,
    // Outside text starts a root or UNC path (an empty component).
    PathRooted = 2,
    // Outside text holds a ":" (a drive, or a stream of another file).
    PathDrive = 3,
    // A component of outside text names a device (CON, NUL, COM1, ...,
    // with any extension).
    PathDevice = 4,
};

// mask: one byte per character of path, not 0 where outside text stands;
// null when the path holds none. A path that outside text begins is the
// pool's explicit choice of the whole path and is not restricted, nor is a
// path without outside text. The folder the pool's part names ends at the
// last "\" or "/" before the first outside character.
PATH_CONFINEMENT CheckPathConfinement(const char* path, const unsigned char* mask);

// The one way a text of a path-taking attribute or row becomes a path:
// expanded with the context; where the pool's own text comes before outside
// text, the outside text must keep the path below the folder that text
// names (CheckPathConfinement), else the path is refused with a level-3
// PathLeavesFolder report of the object naming it. Answers 0, -1 (the
// expansion bound, reported), -2 (memory), -3 (does not fit; the caller
// reports PathTooLong as its own rules say) or -5 (refused); out is left as
// it was on failure and may be the text itself. *origin, when asked for,
// says whether the path holds outside text: an output that shows it carries
// the mark.
int ExpandPath(OBJECT* object, RUN_CONTEXT* context, const char* text, char* out, int capacity,
               VALUE_ORIGIN* origin = nullptr);
constexpr int kPathRefused = -5;

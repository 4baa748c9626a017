// Whether outside text keeps a path where the task pool put it. A pool
// that writes "{Par.Work}\drop\{LineContent}" means a name inside drop;
// the line read from a file must not choose another place. Pure: no
// operating-system call, the same answer on every build.
#pragma once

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

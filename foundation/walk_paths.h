// The bounded path texts of the directory walk. A path that does not fit its
// buffer must fail the walk: a cut path would name another directory.
#pragma once

// out = the parts one after the other; 1 when all fit within capacity - 1
// characters, else out = "" and 0.
int JoinAllOrNothing(char* out, int capacity, const char* const parts[], int count);

// The search pattern root ["\" subdir] "\*.*"; 1 or 0 as above.
int WalkSearchPattern(char* out, int capacity, const char* root, const char* subdir);

// The relative path [subdir "\"] name; 1 or 0 as above.
int WalkRelativePath(char* out, int capacity, const char* subdir, const char* name);

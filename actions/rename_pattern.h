// How a rename pattern pair turns a file name into its new name.
#pragma once

// x*.* stands for x* (so that names without an extension match too); the
// bare "*.*" stays as it is.
void CutRenamePattern(char* pattern);

// The new name of name under the pattern pair, both already cut, into out:
// every "*" of newPattern receives the text that the "*" span of oldPattern
// covers in name; every other character is copied. False (and out "") when
// it would not fit: cut, it would be another name. Assumes that name
// matches oldPattern.
bool BuildRenamedName(const char* name, const char* oldPattern, const char* newPattern, char* out,
                      int capacity);

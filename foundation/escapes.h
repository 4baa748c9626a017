// Backslash escapes for texts that must survive a line-oriented file: the
// catalogue values, mail body lines and the marked password form.
#pragma once

// Decodes the escapes of text in place; escapeChar NUL means '\'.
void UnescapeBackslash(char* text, char escapeChar);

// Flag bits of EscapeBackslash.
enum {
    EscapeControlsHex = 1,      // other control bytes as escape "xHH", else "dNN"
    EscapeQuotes = 2,           // '"' as escape 'q'
    EscapeSpaces = 4,           // every space as escape "x20"
    EscapeLeadingSpaces = 8,    // spaces before the first non-space as escape "x20"
    EscapeDropCarriageReturns = 16
};

// The encoding direction into a bounded buffer; escapeChar NUL means '\'.
// Stops taking source bytes once 10 or fewer bytes of capacity remain.
void EscapeBackslash(const char* source, char* out, int capacity, int flags, char escapeChar);

// The marked password form: a scrambled password that can stand in a plain
// text line, recognisable by its marker so that plain passwords pass through.
#pragma once

// The form is "$&CR&$-" and the scrambled bytes backslash-escaped. A
// blank plain text is copied as it is; a text without the marker passes
// through unscrambled. out is always terminated within capacity.
void ScrambleToMarkedText(const char* plain, char* out, int capacity, const char* keyWord);
void UnscrambleMarkedText(const char* text, char* out, int capacity, const char* keyWord);

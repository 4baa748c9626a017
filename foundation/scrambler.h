// The password scrambler: keeps passwords in task pool files out of plain
// sight. A keyed byte transformation of our own, not a cipher: it hides a
// password from a casual reader, nothing more.
#pragma once

#include <cstdint>

// The process-wide key word that every reader and writer of task pool files
// must share. A null or blank word selects the built-in one, so an unset
// setting changes nothing. Safe to call while other threads scramble.
void SetScramblerKeyWord(const char* word);
// Copies the current key word into out (bounded, terminated).
void GetScramblerKeyWord(char* out, int capacity);

uint32_t ScrambleSeed(const char* keyWord);

// In place; the result has the same length and never holds a NUL byte.
// Nothing happens for a null key word or text.
void ScramblePassword(const char* keyWord, char* text);
void UnscramblePassword(const char* keyWord, char* text);

// The marked form: "$&CR&$-" and the scrambled bytes backslash-escaped. A
// blank plain text is copied as it is; a text without the marker passes
// through unscrambled. out is always terminated within capacity.
void ScrambleToMarkedText(const char* plain, char* out, int capacity, const char* keyWord);
void UnscrambleMarkedText(const char* text, char* out, int capacity, const char* keyWord);

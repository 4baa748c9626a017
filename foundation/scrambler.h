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

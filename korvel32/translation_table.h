// The translation table of the current language: pairs of resource text and
// its translation per module, read whole from "korvel-NNN.txt".
#pragma once

#include <cstdint>

// The resource language: its texts stand for themselves.
inline constexpr int32_t kKorvelResourceLanguage = 49;

void LoadTranslationTable(const char* directory, int32_t language);
// The translation, or null when the table has none for the text.
const char* FindTranslation(const char* module, const char* text);
// The table file of the current language; "" before the first load.
const char* TranslationTablePath();
int32_t TranslationLanguage();

// Texts met without a translation since the last load, for the assistant.
int MissingTextCount();
const char* MissingText(int index);
const char* MissingTextModule(int index);
void ForgetMissingTexts();

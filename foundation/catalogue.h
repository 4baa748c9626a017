// The message catalogue: every text for people is looked up by a short key
// in "messages-%03d.txt" (INI format) of the current language, beside the
// program or else in "common" beside the program's directory.
#pragma once

#include <cstdint>

// The process-wide language number; read whole at every lookup, so a change
// takes effect with the next one.
void SetCatalogLanguage(int32_t language);
int32_t GetCatalogLanguage();

// "messages-%03d.txt" of the language.
void CatalogFileName(int32_t language, char* out, int capacity);

// The text of key in section with "%1".."%4" filled (a null insert counts
// as ""); a key the catalogue lacks stands for itself, a blank key gives "".
void GetCatalogMessage(char* out, int capacity, const char* section, const char* key,
                       const char* insert1, const char* insert2, const char* insert3,
                       const char* insert4);

// What a lookup does to the raw value in out: decodes its escapes, then
// fills the placeholders in order. Inserted text never receives escapes.
void FinishCatalogText(char* out, int capacity, const char* insert1, const char* insert2,
                       const char* insert3, const char* insert4);

/*
 * Holds one language's translations in memory and notes the texts it could not translate. Loading
 * drops the old table and the notes, reads the file in one piece and cuts it into strings in
 * place, so the entries are mere pointers into that buffer. Lookups walk the entries in file
 * order, and a miss is added to a bounded list that the accessors at the end expose.
 */
#include "korvel32/translation_table.h"

#include <windows.h>

#include <share.h>

#include <cstdio>
#include <cstdlib>
#include <new>

#include "foundation/escapes.h"
#include "foundation/files.h"
#include "foundation/paths.h"
#include "foundation/strings.h"

namespace {

// Owns nothing: source and translation point into g_text, and module does too or is the literal
// "". An entry is therefore valid only until FreeTable.
struct ENTRY {
    const char* module;
    const char* source;
    const char* translation;
};

// Owns copies of both strings, because the caller's text may be gone or overwritten by the time
// the list is read.
struct MISSING {
    char* module;
    char* text;
};

// The configurator is single-threaded; the table is replaced only by a
// language change, between dialogs.
char* g_text = nullptr;  // the file's bytes, cut into the entries' strings
ENTRY* g_entries = nullptr;
int g_count = 0;
char g_path[600];
int32_t g_language = kKorvelResourceLanguage;

constexpr int kMissingCapacity = 500;
MISSING g_missing[kMissingCapacity];
int g_missingCount = 0;

// Text and entries must go together, and the zero count keeps a lookup from touching the freed
// array when the next load finds no file.
void FreeTable() {
    free(g_text);
    g_text = nullptr;
    delete[] g_entries;
    g_entries = nullptr;
    g_count = 0;
}

char* ReadWholeFile(const char* path) {
    // Binary mode makes the size from ftell agree with the bytes that fread delivers.
    FILE* file = OpenFileNoInherit(path, "rb", _SH_DENYNO);
    if (file == nullptr) return nullptr;
    char* data = nullptr;
    if (fseek(file, 0, SEEK_END) == 0) {
        long size = ftell(file);
        if (size >= 0 && fseek(file, 0, SEEK_SET) == 0) {
            data = static_cast<char*>(malloc(static_cast<size_t>(size) + 1));
            if (data != nullptr) {
                size_t got = fread(data, 1, static_cast<size_t>(size), file);
                // The NUL goes behind the bytes really read, which may be fewer than the size;
                // malloc reserved one byte extra for it.
                data[got] = '\0';
            }
        }
    }
    fclose(file);
    return data;
}

// Cuts the text into lines in place and keeps the pairs; "[name]" starts a
// module's section, ";" a comment, the first "=" parts source from
// translation (an "=" inside a source is written "\x3D").
void ParseTable(char* text) {
    // A line yields at most one entry, so newlines plus one is enough room and the array never has
    // to grow.
    int lines = 1;
    for (const char* p = text; *p != '\0'; ++p) lines += *p == '\n';
    g_entries = new (std::nothrow) ENTRY[lines];
    if (g_entries == nullptr) return;
    const char* module = "";
    char* line = text;
    while (line != nullptr && *line != '\0') {
        char* end = line;
        while (*end != '\0' && *end != '\n') ++end;
        // The next line must be found before the newline is overwritten with the NUL that ends
        // this one.
        char* next = *end == '\n' ? end + 1 : nullptr;
        *end = '\0';
        // Read in binary mode, a line may still end in "\r", which would otherwise become part of
        // the translation.
        TrimRightControls(line);
        if (line[0] == '[') {
            RemoveChar(line, '[');
            RemoveChar(line, ']');
            module = line;
        } else if (line[0] != ';' && line[0] != '\0') {
            char* equals = line;
            while (*equals != '\0' && *equals != '=') ++equals;
            if (*equals == '=') {
                *equals = '\0';
                // Unescaping has to wait until the split is done: "a\x3Db=c" is cut at the real
                // "=" and then gives "a=b" and "c".
                UnescapeBackslash(line, '\0');
                UnescapeBackslash(equals + 1, '\0');
                g_entries[g_count++] = {module, line, equals + 1};
            }
        }
        line = next;
    }
}

void RememberMissing(const char* module, const char* text) {
    for (int i = 0; i < g_missingCount; ++i) {
        if (CompareExact(g_missing[i].text, text) == 0 && CompareNoCase(g_missing[i].module, module) == 0)
            return;
    }
    // Once 500 texts are held, further ones are dropped.
    if (g_missingCount == kMissingCapacity) return;
    char* moduleCopy = DuplicateString(module);
    char* textCopy = DuplicateString(text);
    if (moduleCopy == nullptr || textCopy == nullptr) {
        ReleaseString(moduleCopy);
        ReleaseString(textCopy);
        return;
    }
    g_missing[g_missingCount++] = {moduleCopy, textCopy};
}

}  // namespace

void LoadTranslationTable(const char* directory, int32_t language) {
    FreeTable();
    ForgetMissingTexts();
    g_language = language;
    char name[40];
    FormatBounded(name, sizeof name, "korvel-%03d.txt", static_cast<int>(language));
    // The path is set even for the resource language or a missing file, so that
    // TranslationTablePath names the file that belongs to the language.
    JoinPath(g_path, directory, name, nullptr, sizeof g_path);
    if (language == kKorvelResourceLanguage) return;
    g_text = ReadWholeFile(g_path);
    if (g_text != nullptr) ParseTable(g_text);
}

const char* FindTranslation(const char* module, const char* text) {
    if (g_language == kKorvelResourceLanguage || IsBlank(text)) return nullptr;
    // If the file holds a pair twice, the earlier line wins.
    for (int i = 0; i < g_count; ++i) {
        if (CompareExact(g_entries[i].source, text) == 0 && CompareNoCase(g_entries[i].module, module) == 0)
            return g_entries[i].translation;
    }
    RememberMissing(module, text);
    return nullptr;
}

const char* TranslationTablePath() { return g_path; }
int32_t TranslationLanguage() { return g_language; }

int MissingTextCount() { return g_missingCount; }
// The index must lie between 0 and MissingTextCount() - 1, and the pointer is valid until the list
// is forgotten.
const char* MissingText(int index) { return g_missing[index].text; }
const char* MissingTextModule(int index) { return g_missing[index].module; }

void ForgetMissingTexts() {
    for (int i = 0; i < g_missingCount; ++i) {
        ReleaseString(g_missing[i].module);
        ReleaseString(g_missing[i].text);
    }
    g_missingCount = 0;
}

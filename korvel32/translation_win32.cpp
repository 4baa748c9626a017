/*
 * Applies the translation table to strings and dialogs in place, and appends texts that had no
 * translation to the table's own file for a translator to fill in. The table has to be loaded
 * first; the translating calls then collect the missing texts as a side effect of their lookups.
 * The assistance calls work on that collection, and writing requires a block that was opened in a
 * foreign language.
 */
#include <share.h>

#include <cstdio>

#include "foundation/escapes.h"
#include "foundation/files.h"
#include "foundation/strings.h"
#include "korvel32/korvel32.h"
#include "korvel32/translation_table.h"

namespace {

// Carries the module name through the single LPARAM that EnumChildWindows hands to its callback.
struct TRANSLATE_CONTEXT {
    const char* module;
};

void TranslateWindowText(HWND window, const char* module) {
    char text[1000];
    // Windows without text are left out; text beyond 999 characters is cut, and the cut form is
    // what gets looked up.
    if (GetWindowTextA(window, text, sizeof text) <= 0) return;
    const char* translation = FindTranslation(module, text);
    if (translation != nullptr) SetWindowTextA(window, translation);
}

// Only labels, buttons and group boxes carry texts of the program; an edit's
// or a list's text is the user's data.
BOOL CALLBACK TranslateChild(HWND child, LPARAM parameter) {
    char className[40];
    // TRUE continues the enumeration, so one child whose class can't be read doesn't leave its
    // siblings untranslated.
    if (GetClassNameA(child, className, sizeof className) == 0) return TRUE;
    if (CompareNoCase(className, "Button") == 0 || CompareNoCase(className, "Static") == 0)
        TranslateWindowText(child, reinterpret_cast<const TRANSLATE_CONTEXT*>(parameter)->module);
    return TRUE;
}

}  // namespace

extern "C" {

void Quvo_UseKorvelStandard(const char* directory, int32_t language) {
    LoadTranslationTable(directory, language);
}

void Quvo_TranslateString(const char* module, int, char* text, int capacity) {
    if (text == nullptr || capacity < 1) return;
    const char* translation = FindTranslation(module, text);
    if (translation != nullptr) CopyBounded(text, translation, capacity);
}

void Quvo_TranslateDialog(HWND window, const char* module, int) {
    if (window == nullptr) return;
    TranslateWindowText(window, module);
    TRANSLATE_CONTEXT context = {module};
    // The enumeration ends before this call returns, so the context can live on the stack. It also
    // reaches children of children.
    EnumChildWindows(window, TranslateChild, reinterpret_cast<LPARAM>(&context));
}

int Quvo_OpenAssistance(KORVEL_ASSISTANCE* block) {
    if (block == nullptr) return 0;
    // In the resource language there is nothing to translate.
    block->open = TranslationLanguage() != kKorvelResourceLanguage ? 1 : 0;
    return block->open;
}

int Quvo_PerformAssistance(KORVEL_ASSISTANCE* block, HINSTANCE, const char* module) {
    // -1 means that nothing could be attempted, while 0 means that the module had no missing
    // texts.
    if (block == nullptr || block->open != 1) return -1;
    // Appending keeps the existing translations, and other writers are shut out while the file is
    // open.
    FILE* file = OpenFileNoInherit(TranslationTablePath(), "ab", _SH_DENYWR);
    if (file == nullptr) return -1;
    int written = 0;
    bool headed = false;
    for (int i = 0; i < MissingTextCount(); ++i) {
        if (CompareNoCase(MissingTextModule(i), module) != 0) continue;
        if (!headed) {
            // The heading waits for the first matching text, so no empty section is written. Its
            // leading line break also ends a last line that lacked one.
            fprintf(file, "\r\n[%s]\r\n", module != nullptr ? module : "");
            headed = true;
        }
        // Each text stands for itself until the translator replaces the
        // right-hand side; an '=' in the source must not end it early.
        char escaped[2100];
        EscapeBackslash(MissingText(i), escaped, sizeof escaped, EscapeControlsHex, '\0');
        // This must follow the escaping, which would otherwise treat the new backslash as text.
        // The right-hand side may keep its "=", since the table reader splits at the first one:
        // "a=b" is written as "a\x3Db=a=b".
        ReplaceAll(escaped, sizeof escaped, "=", "\\x3D", 0);
        char right[2100];
        EscapeBackslash(MissingText(i), right, sizeof right, EscapeControlsHex, '\0');
        fprintf(file, "%s=%s\r\n", escaped, right);
        ++written;
    }
    fclose(file);
    return written;
}

void Quvo_CloseAssistance(KORVEL_ASSISTANCE* block) {
    if (block != nullptr) block->open = 0;
}

}  // extern "C"

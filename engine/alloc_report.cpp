/*
 * Wraps malloc and DuplicateString so that a shortage is reported here and callers only have to
 * handle null.
 */
#include "engine/alloc_report.h"

#include <cstdlib>

#include "engine/report.h"
#include "foundation/strings.h"

void ReportAllocFailure() {
    ReportMessage(MessageError, "AllocMemory");
}

char* AllocTextBuffer(int size) {
    if (size <= 0) return nullptr;
    char* block = static_cast<char*>(malloc(static_cast<size_t>(size)));
    if (block == nullptr) {
        ReportAllocFailure();
        return nullptr;
    }
    block[0] = '\0';
    return block;
}

char* DuplicateOrReport(const char* text) {
    // Returns early so that a null input is not reported as a shortage.
    if (text == nullptr) return nullptr;
    char* copy = DuplicateString(text);
    if (copy == nullptr) ReportAllocFailure();
    return copy;
}

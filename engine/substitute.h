// The reference syntax of attribute texts: "{", a name of 1 to 199 letters,
// digits, "_" or ".", and "}". Only the first "{" still to be scanned can
// open a reference; when it does not, the rest of the text is literal. The
// expansion operations themselves belong to RUN_CONTEXT.
#pragma once

#include <cstdint>

constexpr int kReferenceNameCapacity = 200;

// Repeated expansion stops, with a level-3 run report, after this many
// passes or once a result grows past this many characters: a value that
// refers to itself must not expand without end.
constexpr int kMaxExpansionPasses = 32;
constexpr int32_t kMaxExpansionLength = 1000000;

bool IsVariableName(const char* text);

struct REFERENCE {
    int32_t start;  // offset of the "{"
    int32_t end;    // offset just past the "}"
    char name[kReferenceNameCapacity];
};

// Finds the reference that the scan rule allows in text, or answers false.
bool FindReference(const char* text, REFERENCE* found);

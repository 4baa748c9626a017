// Expansion of attribute texts against a context whose values are fuzzed
// too: the input is "value\0text". The value is set once as a task pool
// value and once as an outside value, beside variables that refer to each
// other and to themselves. The marked result is checked against the plain
// one and read by the path check.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/path_confinement.h"
#include "engine/run_context.h"
#include "engine/substitute.h"
#include "engine/substituted_text.h"
#include "foundation/strings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string input(reinterpret_cast<const char*>(data), size);
    size_t split = input.find('\0');
    std::string value = split == std::string::npos ? "" : input.substr(0, split);
    std::string text = split == std::string::npos ? input : input.substr(split + 1);
    text = text.c_str();  // texts end at their first NUL

    RUN_CONTEXT context;
    context.SetTextVariable("v", value.c_str());
    context.SetTextVariable("o", value.c_str(), OriginOutside);
    context.SetBlobVariable("b", value.data(), static_cast<int32_t>(value.size()), OriginOutside);
    context.SetTextVariable("x", "{y}");
    context.SetTextVariable("y", "{v}");
    context.SetTextVariable("self", "a{self}");
    context.SetTextVariable("twice", "{twice}{twice}");
    context.SetLongVariable("n", -7);

    REFERENCE ref;
    if (FindReference(text.c_str(), &ref)) {
        if (ref.start < 0 || ref.end <= ref.start + 2 || ref.end > static_cast<int32_t>(text.size()) ||
            !IsVariableName(ref.name)) {
            abort();
        }
    }

    int32_t measured = context.ExpandedLength(text.c_str());
    char* once = context.ExpandOnce(text.c_str());
    if (once != nullptr && static_cast<int32_t>(strlen(once)) > measured) abort();
    ReleaseString(once);

    int32_t count = 0;
    unsigned char* raw = context.ExpandBinary(text.c_str(), &count);
    if (raw != nullptr && count > measured) abort();
    free(raw);

    char* plain = context.ExpandVariables(text.c_str());
    // The marked expansion gives the same text, its mask within it, and
    // the path check of outside text reads it without a fault.
    SUBSTITUTED_TEXT marked;
    if (context.ExpandMarked(text.c_str(), &marked) == 0) {
        if (plain == nullptr || strcmp(plain, marked.Text()) != 0) abort();
        if (marked.Length() != static_cast<int32_t>(strlen(marked.Text()))) abort();
        if (marked.HoldsOutside() && marked.FirstOutside() < 0) abort();
        CheckPathConfinement(marked.Text(), marked.Mask());
    }
    ReleaseString(plain);

    char buffer[64];
    CopyBounded(buffer, text.c_str(), sizeof buffer);
    std::string before = buffer;
    if (context.ExpandVariablesInPlace(buffer, sizeof buffer) != 0 && before != buffer) abort();
    return 0;
}

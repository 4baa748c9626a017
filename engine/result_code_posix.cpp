// The native tree has no message catalogue, so a result code is named by its
// key: the text the catalogue gives for a key it lacks.
#if !defined(_WIN32)

#include "engine/run_context.h"
#include "foundation/strings.h"

void RUN_CONTEXT::ResultCodeText(char* buffer, int capacity) const {
    static const char* const kKeys[] = {"Ok", "Error", "Timeout", "OutOfData"};
    const bool named = result_ >= ResultOk && result_ <= ResultOutOfData;
    CopyBounded(buffer, named ? kKeys[result_ - 1] : "", capacity);
}

#endif

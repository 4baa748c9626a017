/*
 * Names result codes 1 to 4 through the catalogue, with the code less one as index into the key
 * table; other codes give an empty text.
 */
#include "engine/run_context.h"
#include "foundation/catalogue.h"
#include "foundation/strings.h"

void RUN_CONTEXT::ResultCodeText(char* buffer, int capacity) const {
    static const char* const kKeys[] = {"Ok", "Error", "Timeout", "OutOfData"};
    if (result_ < ResultOk || result_ > ResultOutOfData) {
        CopyBounded(buffer, "", capacity);
        return;
    }
    GetCatalogMessage(buffer, capacity, "RETURNCODES", kKeys[result_ - 1], nullptr, nullptr,
                      nullptr, nullptr);
}

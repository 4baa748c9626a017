// Any bytes through the reader; whatever it accepts, the writer must turn
// into a text that the reader accepts again.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "foundation/xml/xml_document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    char* text = static_cast<char*>(malloc(size + 1));
    if (text == nullptr) return 0;
    memcpy(text, data, size);
    text[size] = '\0';
    XML_DOCUMENT document;
    int32_t line = 0, column = 0;
    XML_RESULT result = document.ParseText(text, &line, &column);
    free(text);
    if (result != XML_OK) {
        if (line < 1 || column < 1) abort();
        return 0;
    }
    size_t capacity = size * 8 + 4096;
    char* first = static_cast<char*>(malloc(capacity));
    if (first != nullptr &&
        document.SaveToBuffer(first, static_cast<int32_t>(capacity)) == XML_OK) {
        XML_DOCUMENT again;
        if (again.ParseText(first, &line, &column) != XML_OK) abort();
    }
    free(first);
    return 0;
}

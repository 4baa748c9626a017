/*
 * Shows a number in a system-modal box and returns MessageBoxA's result once the user answers.
 */
#include <windows.h>

#include "foundation/strings.h"
#include "netlib/netvane.h"

extern "C" int32_t NETVANE_API Netvane_MessageBox(int32_t number) {
    char text[100];
    FormatBounded(text, sizeof text, "Netvane Error: %d", static_cast<int>(number));
    return MessageBoxA(nullptr, text, "NETVANE", MB_OK | MB_SYSTEMMODAL);
}

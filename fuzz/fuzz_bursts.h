// Turns fuzz input into a scripted peer: a byte 0xFF ends a burst, two in a
// row stand for a stall, so the input also chooses where lines are split.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "netlib/scripted_stream.h"

inline void ScriptFromBursts(const uint8_t* data, size_t size, SCRIPTED_STREAM* peer) {
    std::string burst;
    bool lastWasCut = false;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            if (lastWasCut) {
                peer->Stall();
            } else if (!burst.empty()) {
                peer->Bytes(burst);
                burst.clear();
            }
            lastWasCut = true;
            continue;
        }
        lastWasCut = false;
        burst += static_cast<char>(data[i]);
    }
    if (!burst.empty()) peer->Bytes(burst);
}

// The header reader against arbitrary replies, delivered in bursts whose
// boundaries the input chooses, so that split lines are covered too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "netlib/http_header.h"
#include "netlib/scripted_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SCRIPTED_STREAM peer;
    std::string burst;
    // A byte 0xFF ends a burst; two in a row stand for a stall.
    bool lastWasCut = false;
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0xFF) {
            if (lastWasCut) {
                peer.Stall();
            } else if (!burst.empty()) {
                peer.Bytes(burst);
                burst.clear();
            }
            lastWasCut = true;
            continue;
        }
        lastWasCut = false;
        burst += static_cast<char>(data[i]);
    }
    if (!burst.empty()) peer.Bytes(burst);
    NETVANE_HTTP_HEADER header;
    ReadHttpHeader(&peer, 1, &header);
    // Every text field stays terminated within its size.
    if (memchr(header.StatusLine, 0, sizeof header.StatusLine) == nullptr ||
        memchr(header.Location, 0, sizeof header.Location) == nullptr ||
        memchr(header.ProxyAuthenticate, 0, sizeof header.ProxyAuthenticate) == nullptr) {
        __builtin_trap();
    }
    return 0;
}

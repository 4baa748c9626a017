// The header reader against arbitrary replies, delivered in bursts whose
// boundaries the input chooses, so that split lines are covered too.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_bursts.h"
#include "netlib/http_header.h"
#include "netlib/scripted_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    SCRIPTED_STREAM peer;
    ScriptFromBursts(data, size, &peer);
    BUFFERED_READER reader(&peer);
    NETVANE_HTTP_HEADER header;
    // A small room for the whole challenge, so that gathering it meets its end.
    char challenge[512];
    HEADER_READ read;
    read.challenge = challenge;
    read.challengeCapacity = static_cast<int32_t>(sizeof challenge);
    ReadFinalHttpHeader(&reader, 1, &header, &read);
    // Every text field stays terminated within its size.
    if (memchr(challenge, 0, sizeof challenge) == nullptr ||
        memchr(header.StatusLine, 0, sizeof header.StatusLine) == nullptr ||
        memchr(header.Location, 0, sizeof header.Location) == nullptr ||
        memchr(header.ProxyAuthenticate, 0, sizeof header.ProxyAuthenticate) == nullptr) {
        __builtin_trap();
    }
    return 0;
}

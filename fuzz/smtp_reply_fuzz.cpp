// The SMTP reply reader against arbitrary server output in bursts that the
// input cuts (0xFF ends a burst, two in a row stand for a stall); the first
// byte picks the caller's reply capacity.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "netlib/scripted_stream.h"
#include "netlib/smtp_dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int32_t capacity = 1 + data[0] % 64;
    SCRIPTED_STREAM peer;
    std::string burst;
    bool lastWasCut = false;
    for (size_t i = 1; i < size; ++i) {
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

    char reply[64];
    for (int replies = 0; replies < 16; ++replies) {
        memset(reply, 'x', sizeof reply);
        if (SmtpReadReply(&peer, 1, reply, capacity) != 0) break;
        if (memchr(reply, 0, static_cast<size_t>(capacity)) == nullptr) __builtin_trap();
    }
    return 0;
}

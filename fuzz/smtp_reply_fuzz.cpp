// The SMTP reply reader against arbitrary server output in bursts that the
// input cuts; the first byte picks the caller's reply capacity.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "fuzz/fuzz_bursts.h"
#include "netlib/scripted_stream.h"
#include "netlib/smtp_dialogue.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    int32_t capacity = 1 + data[0] % 64;
    SCRIPTED_STREAM peer;
    ScriptFromBursts(data + 1, size - 1, &peer);

    char reply[64];
    for (int replies = 0; replies < 16; ++replies) {
        memset(reply, 'x', sizeof reply);
        if (SmtpReadReply(&peer, 1, reply, capacity) != 0) break;
        if (memchr(reply, 0, static_cast<size_t>(capacity)) == nullptr) __builtin_trap();
    }
    return 0;
}

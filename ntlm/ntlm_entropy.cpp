#include "ntlm/ntlm_entropy.h"

#include <chrono>
#include <random>

bool NtlmRandomBytes(uint8_t* out, int count) {
    // random_device throws when the platform has no source; the library is
    // built without exception handling of its own, so guard that one call.
    try {
        std::random_device device;
        for (int i = 0; i < count; i++) out[i] = (uint8_t)(device() & 0xff);
        return true;
    } catch (...) {
        return false;
    }
}

uint64_t NtlmFileTimeNow() {
    using namespace std::chrono;
    const uint64_t kEpochDifference = 11644473600ULL;  // seconds from 1601 to 1970
    int64_t tenths = duration_cast<microseconds>(system_clock::now().time_since_epoch()).count() * 10;
    return kEpochDifference * 10000000ULL + (uint64_t)tenths;
}

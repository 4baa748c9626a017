// Windows file times as calendar records; pure arithmetic, so both builds
// share it.
#include "foundation/datetime.h"

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr uint64_t kSecondsPerDay = 86400;
// Day number of 1 January 1601, where file times begin (1600 is a leap year).
constexpr int32_t kFileTimeEpochDay = 366;

}  // namespace

void FileTimeToDateTime(uint64_t fileTime, DATE_TIME* dt) {
    if (fileTime >> 63 != 0) {
        ClearDateTime(dt);
        return;
    }
    uint64_t seconds = fileTime / kTicksPerSecond;
    // At most about 10.7 million days, well inside 32 bits.
    DateFromDayNumber(kFileTimeEpochDay + static_cast<int32_t>(seconds / kSecondsPerDay), dt);
    TimeFromSecondsOfDay(static_cast<int32_t>(seconds % kSecondsPerDay), dt);
}

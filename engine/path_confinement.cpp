#include "engine/path_confinement.h"

#include <cstdint>
#include <cstring>

#include "engine/object.h"
#include "engine/run_context.h"
#include "engine/substituted_text.h"
#include "foundation/strings.h"
#include "foundation/text_span.h"

namespace {

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Windows drops trailing blanks and dots of a component, so "..  " and
// "..." climb as ".." does; a component of dots and blanks only, with two
// dots or more, is taken as a climb.
bool IsClimb(const char* start, int32_t length) {
    int dots = 0;
    for (int32_t i = 0; i < length; ++i) {
        if (start[i] == '.') {
            ++dots;
        } else if (start[i] != ' ') {
            return false;
        }
    }
    return dots >= 2;
}

bool IsStay(const char* start, int32_t length) { return length == 1 && start[0] == '.'; }

// Device names keep their meaning with any extension and trailing blanks:
// "nul.txt" and "COM1 " open the device.
bool IsDeviceName(const char* start, int32_t length) {
    int32_t base = 0;
    while (base < length && start[base] != '.') ++base;
    while (base > 0 && start[base - 1] == ' ') --base;
    static const char* const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    for (const char* device : kDevices) {
        if (base == static_cast<int32_t>(strlen(device)) && EqualNoCaseSpan(start, device, base) != 0)
            return true;
    }
    if (base != 4) return false;
    const bool port = EqualNoCaseSpan(start, "COM", 3) != 0 || EqualNoCaseSpan(start, "LPT", 3) != 0;
    return port && start[3] >= '1' && start[3] <= '9';
}

bool AnyOutside(const unsigned char* mask, int32_t from, int32_t to) {
    for (int32_t i = from; i < to; ++i) {
        if (mask[i] != 0) return true;
    }
    return false;
}

}  // namespace

PATH_CONFINEMENT CheckPathConfinement(const char* path, const unsigned char* mask) {
    if (path == nullptr || mask == nullptr) return PathConfined;
    const int32_t length = static_cast<int32_t>(strlen(path));
    int32_t first = 0;
    while (first < length && mask[first] == 0) ++first;
    if (first == 0 || first == length) return PathConfined;
    int32_t start = first;
    while (start > 0 && !IsSeparator(path[start - 1])) --start;
    if (memchr(path + first, ':', static_cast<size_t>(length - first)) != nullptr) {
        for (int32_t i = first; i < length; ++i) {
            if (path[i] == ':' && mask[i] != 0) return PathDrive;
        }
    }
    int32_t depth = 0;
    int32_t from = start;
    while (from <= length) {
        int32_t to = from;
        while (to < length && !IsSeparator(path[to])) ++to;
        const int32_t n = to - from;
        const bool outside = AnyOutside(mask, from, to);
        // An empty component between two separators, one of them outside,
        // starts a root or UNC path in the outside text.
        const bool outsideSeparator = (to < length && mask[to] != 0) || (from > 0 && mask[from - 1] != 0);
        if (n == 0 && to < length && outsideSeparator) return PathRooted;
        if (outside && IsDeviceName(path + from, n)) return PathDevice;
        if (IsClimb(path + from, n)) {
            if (--depth < 0 && outside) return PathClimbsOut;
        } else if (n > 0 && !IsStay(path + from, n)) {
            ++depth;
        }
        from = to + 1;
    }
    return PathConfined;
}

int ExpandPath(OBJECT* object, RUN_CONTEXT* context, const char* text, char* out, int capacity,
               VALUE_ORIGIN* origin) {
    RUN_CONTEXT empty;
    SUBSTITUTED_TEXT expanded;
    int rc = (context != nullptr ? context : &empty)->ExpandMarked(text, &expanded);
    if (rc != 0) return rc;
    if (CheckPathConfinement(expanded.Text(), expanded.Mask()) != PathConfined) {
        object->ReportRun(3, "PathLeavesFolder", context, expanded.Text());
        return kPathRefused;
    }
    // A cut path could name another file: it does not fit, so it fails.
    if (capacity <= 0 || expanded.Length() > capacity - 1) return -3;
    CopyBounded(out, expanded.Text(), capacity);
    if (origin != nullptr) *origin = expanded.HoldsOutside() ? OriginOutside : OriginTaskPool;
    return 0;
}

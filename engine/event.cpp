#include "engine/event.h"

int EVENT::AcceptsLinks() {
    return 0;
}

// A new start of the pool counts from 0 again, so its first due slot fires
// even when the same slot fired before the restart.
int EVENT::Reset() {
    fireCount_ = 0;
    return 0;
}

int EVENT::ReportFlags() {
    return 0;
}

/*
 * Takes one mutex shared by the whole process on construction and releases it on destruction, if
 * asked to.
 */
#include "engine/process_wide_lock.h"

#include <mutex>

namespace {
std::mutex& SharedListsMutex() {
    static std::mutex mutex;
    return mutex;
}
}  // namespace

ProcessWideLock::ProcessWideLock(bool take) : held_(take) {
    if (held_) SharedListsMutex().lock();
}

ProcessWideLock::~ProcessWideLock() {
    if (held_) SharedListsMutex().unlock();
}

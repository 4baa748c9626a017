// The one lock of the three process-wide variable lists. The service thread
// and the workers of the long actions read those lists, and a read may
// write (a clock variable recomputes itself), so every use of a variable in
// them happens under this lock. It is not recursive: nothing done while
// holding it takes it again.
#pragma once

class ProcessWideLock {
public:
    // take false makes an empty guard, for code paths that may or may not
    // touch a process-wide variable.
    explicit ProcessWideLock(bool take = true);
    ~ProcessWideLock();
    ProcessWideLock(const ProcessWideLock&) = delete;
    ProcessWideLock& operator=(const ProcessWideLock&) = delete;

private:
    bool held_;
};

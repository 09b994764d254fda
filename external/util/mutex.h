// util::Mutex: owner of one unnamed Win32 mutex.
#ifndef ZEMBO_UTIL_MUTEX_H
#define ZEMBO_UTIL_MUTEX_H

#include "external/util/win32.h"

namespace util {

// Owns one unnamed mutex, created not owned and closed by the destructor.
// The mutex is recursive: the owning thread may lock it again without
// blocking and keeps it until every successful lock has been released.
// A failed creation is not reported; every later lock then fails.
class Mutex {
public:
    Mutex();
    ~Mutex();

    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // Waits without time-out; true only when the wait returns WAIT_OBJECT_0
    // (an abandoned mutex is owned but reported as false).
    bool lock();

    // Releases one ownership count; true when the release succeeds.
    bool unlock();

    // The mutex handle, for a util::MutexLock. The mutex keeps ownership.
    HANDLE handle() const;

private:
    HANDLE m_hMutex;
};

}  // namespace util

#endif  // ZEMBO_UTIL_MUTEX_H

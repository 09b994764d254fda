// util::MutexLock: a scoped lock over a mutex handle it does not own.
#ifndef ZEMBO_UTIL_MUTEX_LOCK_H
#define ZEMBO_UTIL_MUTEX_LOCK_H

#include "external/util/win32.h"

namespace util {

// Construction does not lock: call lock() once, right after construction,
// and skip the guarded work when it returns false. The destructor releases
// every ownership that lock() took, on every path out of the scope, also
// when lock() returned false for an abandoned mutex (which it then owns).
// It never releases an ownership it did not take, so a lock that failed or
// was never called leaves an enclosing owner's hold intact.
class MutexLock {
public:
    // hMutex must outlive the lock (a util::Mutex::handle() or a raw mutex).
    explicit MutexLock(HANDLE hMutex);
    ~MutexLock();

    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;

    // Waits without time-out; true only when the wait returns WAIT_OBJECT_0.
    bool lock();

private:
    HANDLE m_hMutex;
    int m_nOwned;  // ownerships taken by lock(), given back by the destructor
};

}  // namespace util

#endif  // ZEMBO_UTIL_MUTEX_LOCK_H

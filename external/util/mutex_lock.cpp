/*
 * Counts the waits that gained ownership, abandoned ones included, so that the destructor calls
 * ReleaseMutex exactly as many times.
 */
#include "external/util/mutex_lock.h"

namespace util {

MutexLock::MutexLock(HANDLE hMutex)
    : m_hMutex(hMutex), m_nOwned(0)
{
}

MutexLock::~MutexLock()
{
    for (; m_nOwned > 0; --m_nOwned) {
        ReleaseMutex(m_hMutex);
    }
}

bool MutexLock::lock()
{
    const DWORD ret = WaitForSingleObject(m_hMutex, INFINITE);
    if (ret == WAIT_OBJECT_0 || ret == WAIT_ABANDONED) {
        ++m_nOwned;
    }
    return ret == WAIT_OBJECT_0;
}

}  // namespace util

/*
 * Keeps one Win32 mutex from creation to close and lends out its handle, so that a MutexLock can
 * wait on it.
 */
#include "external/util/mutex.h"

namespace util {

Mutex::Mutex()
    : m_hMutex(CreateMutexW(nullptr, FALSE, nullptr))
{
}

Mutex::~Mutex()
{
    if (m_hMutex != nullptr) {
        CloseHandle(m_hMutex);
    }
}

bool Mutex::lock()
{
    return WaitForSingleObject(m_hMutex, INFINITE) == WAIT_OBJECT_0;
}

bool Mutex::unlock()
{
    return ReleaseMutex(m_hMutex) != FALSE;
}

HANDLE Mutex::handle() const
{
    return m_hMutex;
}

}  // namespace util

/*
 * Runs a derived class's run() on one Windows thread at a time. start() passes the object to
 * threadProc, and stop() signals the event that waitSignal() waits on, then joins.
 * INVALID_HANDLE_VALUE in m_hThread means that no thread is held.
 */
#include "external/util/base_thread.h"

#include <process.h>

namespace util {

BaseThread::BaseThread()
    : m_hThread(INVALID_HANDLE_VALUE),
      m_nThreadId(0),
      m_bQuit(false),
      m_bSuspended(false),
      m_hEvent(nullptr)
{
}

BaseThread::~BaseThread()
{
    BaseThread::stop();
    if (m_hEvent != nullptr) {
        CloseHandle(m_hEvent);
        m_hEvent = nullptr;
    }
}

bool BaseThread::start()
{
    if (m_hThread != INVALID_HANDLE_VALUE) {
        return false;
    }
    if (m_hEvent == nullptr) {
        // An auto-reset event: one successful wait consumes the signal, so a second wait blocks
        // until it is set again.
        m_hEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    } else {
        ResetEvent(m_hEvent);  // a restarted thread must not see the old stop
    }
    const uintptr_t thread = _beginthreadex(nullptr, 0, &BaseThread::threadProc, this, 0, &m_nThreadId);
    // _beginthreadex reports failure as 0, so m_hThread is left at its own no-thread value.
    if (thread == 0) {
        m_nThreadId = 0;
        return false;
    }
    m_hThread = reinterpret_cast<HANDLE>(thread);
    return true;
}

void BaseThread::stop()
{
    if (m_hThread == INVALID_HANDLE_VALUE) {
        return;
    }
    m_bQuit = true;
    SetEvent(m_hEvent);
    // A suspended thread could not return from run(), and the endless wait below would hang.
    if (m_bSuspended) {
        ResumeThread(m_hThread);
    }
    WaitForSingleObject(m_hThread, INFINITE);
    CloseHandle(m_hThread);
    m_hThread = INVALID_HANDLE_VALUE;
    m_nThreadId = 0;
}

unsigned int __stdcall BaseThread::threadProc(void* pParam)
{
    if (pParam == nullptr) {
        return 0;
    }
    // _endthreadex does not return, so the line after it is not reached.
    _endthreadex(static_cast<BaseThread*>(pParam)->run());
    return 0;
}

void BaseThread::suspend()
{
    if (!m_bSuspended && m_hThread != INVALID_HANDLE_VALUE) {
        m_bSuspended = true;
        SuspendThread(m_hThread);
    }
}

void BaseThread::resume()
{
    if (m_hThread != INVALID_HANDLE_VALUE) {
        m_bSuspended = false;
        ResumeThread(m_hThread);
    }
}

bool BaseThread::isRunning() const
{
    if (m_hThread == INVALID_HANDLE_VALUE) {
        return false;
    }
    DWORD code = 0;
    return GetExitCodeThread(m_hThread, &code) != FALSE && code == STILL_ACTIVE;
}

bool BaseThread::isSuspended() const
{
    return m_bSuspended;
}

bool BaseThread::waitSignal()
{
    if (m_hEvent == nullptr) {
        return true;
    }
    return WaitForSingleObject(m_hEvent, INFINITE) == WAIT_OBJECT_0;
}

HANDLE BaseThread::handle() const
{
    return m_hThread;
}

}  // namespace util

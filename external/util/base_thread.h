// util::BaseThread: abstract thread over the runtime's _beginthreadex.
#ifndef ZEMBO_UTIL_BASE_THREAD_H
#define ZEMBO_UTIL_BASE_THREAD_H

#include "external/util/win32.h"

namespace util {

// A thread object holds at most one thread. A derived class supplies run();
// its result becomes the thread's exit code. The destructor is not virtual:
// destroy a thread object through its own most-derived type. start, stop,
// suspend, resume and the destructor are not called by two threads at once,
// and stop is never called on the thread it stops.
class BaseThread {
public:
    BaseThread();
    ~BaseThread();

    BaseThread(const BaseThread&) = delete;
    BaseThread& operator=(const BaseThread&) = delete;

    // Creates the signal event (once per object) and starts the thread,
    // running at once. True when the thread was created; false, with no
    // thread held, when it could not be, or when a thread is already held
    // (that thread is left as it is).
    virtual bool start();

    // Without a thread: nothing. Otherwise sets the quit flag, sets the
    // signal event, resumes the thread once when it was suspended, waits
    // without time-out until the thread has ended, closes its handle and
    // forgets it. Does not interrupt run(): the thread ends when run returns.
    virtual void stop();

    // The thread's body.
    virtual unsigned int run() = 0;

    // Entry function handed to _beginthreadex; pParam is the thread object.
    // Null: returns 0 and calls nothing. Otherwise ends the thread with the
    // result of pParam->run() as exit code.
    static unsigned int __stdcall threadProc(void* pParam);

    // When a thread is held and not suspended: marks it suspended and
    // suspends it.
    void suspend();

    // When a thread is held: clears the suspended mark and resumes it once.
    void resume();

    // True when a thread is held and its exit code is STILL_ACTIVE (259).
    bool isRunning() const;

    // The suspended mark (kept by stop).
    bool isSuspended() const;

    // Before the first start: true at once. Otherwise waits without time-out
    // for the signal event that stop sets; true only on WAIT_OBJECT_0.
    bool waitSignal();

    // The thread handle; INVALID_HANDLE_VALUE when no thread is held.
    HANDLE handle() const;

private:
    HANDLE m_hThread;
    unsigned int m_nThreadId;
    bool m_bQuit;
    bool m_bSuspended;
    HANDLE m_hEvent;
};

}  // namespace util

#endif  // ZEMBO_UTIL_BASE_THREAD_H

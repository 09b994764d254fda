// util::Event: owner of one unnamed auto-reset Win32 event.
#ifndef ZEMBO_UTIL_EVENT_H
#define ZEMBO_UTIL_EVENT_H

#include "external/util/win32.h"

namespace util {

// Owns one unnamed auto-reset event, unsignalled at creation and closed by
// the destructor: one set() releases one waiter (or the next one to wait).
// A failed creation is not reported; every wait then returns WAIT_FAILED.
class Event {
public:
    Event();
    ~Event();

    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // Signals the event.
    void set();

    // Clears the event.
    void reset();

    // Waits up to timeoutMs milliseconds (INFINITE for no time-out) and
    // returns the wait's result unchanged: WAIT_OBJECT_0, WAIT_TIMEOUT or
    // WAIT_FAILED. A successful wait clears the event.
    unsigned int wait(unsigned int timeoutMs);

private:
    HANDLE m_hEvent;
};

}  // namespace util

#endif  // ZEMBO_UTIL_EVENT_H

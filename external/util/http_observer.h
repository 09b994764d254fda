// util::Http::Observer, the completion interface of a task, and
// util::SimpleObserver, which turns the completion into an event to wait on.
#ifndef ZEMBO_UTIL_HTTP_OBSERVER_H
#define ZEMBO_UTIL_HTTP_OBSERVER_H

#include "external/util/event.h"
#include "external/util/http.h"

namespace util {

// A task calls notify with its id exactly once, from its destructor, and
// touches the observer no more after that. Observers are never deleted
// through this interface.
class Http::Observer {
public:
    virtual void notify(int taskId) = 0;

protected:
    ~Observer() = default;
};

// The observer of one util::Http::request call, on the caller's stack.
class SimpleObserver final : public Http::Observer {
public:
    SimpleObserver();
    ~SimpleObserver();

    SimpleObserver(const SimpleObserver&) = delete;
    SimpleObserver& operator=(const SimpleObserver&) = delete;

    // Sets the event; a notification before the wait is kept for it.
    void notify(int taskId) override;

    // Waits without time-out until notified (one notification releases one
    // wait) and returns the wait's result.
    unsigned int wait();

private:
    Event m_event;
};

}  // namespace util

#endif  // ZEMBO_UTIL_HTTP_OBSERVER_H

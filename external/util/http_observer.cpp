/*
 * Lets a caller block in wait until a task's notify sets the shared event.
 */
#include "external/util/http_observer.h"

namespace util {

SimpleObserver::SimpleObserver() = default;

SimpleObserver::~SimpleObserver() = default;

void SimpleObserver::notify(int /*taskId*/)
{
    m_event.set();
}

unsigned int SimpleObserver::wait()
{
    return m_event.wait(INFINITE);
}

}  // namespace util

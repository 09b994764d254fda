/*
 * Every operation goes straight to Win32 on the one handle; the destructor alone checks it for
 * null before using it.
 */
#include "external/util/event.h"

namespace util {

Event::Event()
    : m_hEvent(CreateEventW(nullptr, FALSE, FALSE, nullptr))
{
}

Event::~Event()
{
    if (m_hEvent != nullptr) {
        CloseHandle(m_hEvent);
    }
}

void Event::set()
{
    SetEvent(m_hEvent);
}

void Event::reset()
{
    ResetEvent(m_hEvent);
}

unsigned int Event::wait(unsigned int timeoutMs)
{
    return WaitForSingleObject(m_hEvent, timeoutMs);
}

}  // namespace util

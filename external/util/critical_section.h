// util::CriticalSection: a recursive lock within the process, with its scoped
// holder.
#ifndef ZEMBO_UTIL_CRITICAL_SECTION_H
#define ZEMBO_UTIL_CRITICAL_SECTION_H

#include "external/util/win32.h"

namespace util {

// A lock that its owner thread may take again; each enter is matched by one
// leave. Unlike a mutex it never fails and is not a kernel object: taking it
// while no other thread holds it costs no system call (under Wine, no round
// trip to the wine server), which is why the HTTP client guards its state
// with one.
class CriticalSection {
public:
    // Holds the lock from construction to destruction.
    class Lock {
    public:
        explicit Lock(CriticalSection& section);
        ~Lock();

        Lock(const Lock&) = delete;
        Lock& operator=(const Lock&) = delete;

    private:
        CriticalSection& m_section;
    };

    CriticalSection();
    ~CriticalSection();

    CriticalSection(const CriticalSection&) = delete;
    CriticalSection& operator=(const CriticalSection&) = delete;

    void enter();
    void leave();

private:
    CRITICAL_SECTION m_section;
};

}  // namespace util

#endif  // ZEMBO_UTIL_CRITICAL_SECTION_H

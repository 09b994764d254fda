#include "external/util/critical_section.h"

namespace util {

namespace {

// A waiter spins this often before it sleeps: the client's lock is held for
// a few map operations at a time.
const DWORD kSpinCount = 4000;

}  // namespace

CriticalSection::CriticalSection()
{
    InitializeCriticalSectionAndSpinCount(&m_section, kSpinCount);
}

CriticalSection::~CriticalSection()
{
    DeleteCriticalSection(&m_section);
}

void CriticalSection::enter()
{
    EnterCriticalSection(&m_section);
}

void CriticalSection::leave()
{
    LeaveCriticalSection(&m_section);
}

CriticalSection::Lock::Lock(CriticalSection& section) : m_section(section)
{
    m_section.enter();
}

CriticalSection::Lock::~Lock()
{
    m_section.leave();
}

}  // namespace util

// One move-only owner for the kinds of Windows handle the library holds for
// a scope: kernel objects, directory searches and registry keys. The traits
// of each kind name its invalid value and its close call. Closing keeps the
// caller's last error, so a GetLastError on the next line still sees it.
#ifndef ZEMBO_UTIL_SCOPED_HANDLE_H
#define ZEMBO_UTIL_SCOPED_HANDLE_H

#include "external/util/win32.h"

namespace util {

template <class Traits>
class ScopedHandle {
public:
    using Handle = typename Traits::Handle;

    ScopedHandle() : m_Handle(Traits::invalid()) {}
    explicit ScopedHandle(Handle handle) : m_Handle(handle) {}
    ~ScopedHandle() { reset(); }

    ScopedHandle(ScopedHandle&& other) noexcept : m_Handle(other.release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept
    {
        if (this != &other) {
            reset(other.release());
        }
        return *this;
    }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;

    bool valid() const { return Traits::isValid(m_Handle); }
    Handle get() const { return m_Handle; }

    // Closes the held handle and hands out the slot that an open call fills.
    Handle* receive()
    {
        reset();
        return &m_Handle;
    }

    // Gives up ownership without closing.
    Handle release()
    {
        Handle handle = m_Handle;
        m_Handle = Traits::invalid();
        return handle;
    }

    // Closes the held handle (when valid and different) and takes `handle`.
    void reset(Handle handle = Traits::invalid())
    {
        if (Traits::isValid(m_Handle) && m_Handle != handle) {
            const DWORD error = GetLastError();
            Traits::close(m_Handle);
            SetLastError(error);
        }
        m_Handle = handle;
    }

private:
    Handle m_Handle;
};

// Kernel objects: both NULL and INVALID_HANDLE_VALUE mean none.
struct KernelHandleTraits {
    using Handle = HANDLE;
    static Handle invalid() { return nullptr; }
    static bool isValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(Handle h) { CloseHandle(h); }
};

// Directory searches of FindFirstFileW.
struct FindHandleTraits {
    using Handle = HANDLE;
    static Handle invalid() { return INVALID_HANDLE_VALUE; }
    static bool isValid(Handle h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void close(Handle h) { FindClose(h); }
};

// Registry keys that the library opened or created (never a caller's root).
struct RegKeyTraits {
    using Handle = HKEY;
    static Handle invalid() { return nullptr; }
    static bool isValid(Handle h) { return h != nullptr; }
    static void close(Handle h) { RegCloseKey(h); }
};

using ScopedKernelHandle = ScopedHandle<KernelHandleTraits>;
using ScopedFindHandle = ScopedHandle<FindHandleTraits>;
using ScopedRegKey = ScopedHandle<RegKeyTraits>;

}  // namespace util

#endif  // ZEMBO_UTIL_SCOPED_HANDLE_H

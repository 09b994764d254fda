// Pages from VirtualAlloc (one readable by default), the one after them made
// PAGE_NOACCESS: a text placed here ends with its terminator as the last unit
// of the readable pages, so a read of even one byte past the terminator
// faults.
#ifndef ZEMBO_TESTS_ENCODE_CODECS_GUARDED_PAGE_H
#define ZEMBO_TESTS_ENCODE_CODECS_GUARDED_PAGE_H

#include "external/util/win32.h"

#include <algorithm>
#include <cstddef>
#include <string>

class GuardedPage {
public:
    explicit GuardedPage(size_t readablePages = 1)
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        m_pageSize = info.dwPageSize;
        m_readable = readablePages * m_pageSize;
        m_base = static_cast<char*>(VirtualAlloc(nullptr, m_readable + m_pageSize,
                                                 MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD previous = 0;
        m_guarded = m_base != nullptr &&
                    VirtualProtect(m_base + m_readable, m_pageSize, PAGE_NOACCESS, &previous) != 0;
    }
    ~GuardedPage()
    {
        if (m_base != nullptr) {
            VirtualFree(m_base, 0, MEM_RELEASE);
        }
    }
    GuardedPage(const GuardedPage&) = delete;
    GuardedPage& operator=(const GuardedPage&) = delete;

    // True when the page after the readable ones really refuses every access.
    bool guarded() const
    {
        MEMORY_BASIC_INFORMATION info;
        return m_guarded && VirtualQuery(m_base + m_readable, &info, sizeof info) == sizeof info &&
               info.Protect == PAGE_NOACCESS;
    }

    // The first byte that cannot be read.
    const void* guard() const { return m_base + m_readable; }

    // `text` (no zero unit inside) copied so that its terminator is the last
    // unit of the readable pages; the rest of them holds non-zero units.
    template <class Char>
    const Char* place(const std::basic_string<Char>& text)
    {
        Char* first = reinterpret_cast<Char*>(m_base);
        Char* end = reinterpret_cast<Char*>(m_base + m_readable);
        std::fill(first, end, static_cast<Char>('x'));
        Char* start = end - (text.size() + 1);
        std::copy(text.begin(), text.end(), start);
        end[-1] = Char();
        return start;
    }

private:
    size_t m_pageSize = 0;
    size_t m_readable = 0;
    char* m_base = nullptr;
    bool m_guarded = false;
};

#endif  // ZEMBO_TESTS_ENCODE_CODECS_GUARDED_PAGE_H

// The group scan reads the whole aligned group that holds the terminator,
// so up to 31 bytes past the end of the caller's text. That is safe on this
// target: memory is mapped and protected in whole pages of 4096 bytes, a
// 32-byte group aligned to 32 never crosses a page boundary, so when the
// terminator can be read, so can the rest of its group. C++ itself does not
// promise this; no compiler sees both the read and the text's real extent,
// since this file is compiled on its own and the library is linked without
// link-time optimisation. A sanitizer sees it and reports the read, so a
// build with AddressSanitizer, or with ZEMBO_PLAIN_TEXT_SCAN defined, gets
// the plain unit-at-a-time scan instead.
#include "encode/text_length.h"

#include <cstdint>
#include <cstring>

#include "encode/loop_alignment.h"

#if defined(__SANITIZE_ADDRESS__) || defined(ZEMBO_PLAIN_TEXT_SCAN)
#define ZEMBO_TEXT_SCAN_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZEMBO_TEXT_SCAN_PLAIN 1
#endif
#endif

namespace {

// The units before the first zero one, one at a time.
template <class Char>
ZEMBO_HOT_LOOP size_t plainLength(const Char* text)
{
    const Char* p = text;
    while (*p != Char()) {
        ++p;
    }
    return static_cast<size_t>(p - text);
}

}  // namespace

#ifdef ZEMBO_TEXT_SCAN_PLAIN

ZEMBO_HOT_LOOP size_t text_length(const char* text)
{
    return plainLength(text);
}
ZEMBO_HOT_LOOP size_t text_length(const wchar_t* text)
{
    return plainLength(text);
}

#else

namespace {

// Bytes read at a time; see above for why reading all of the group that
// holds the terminator is safe.
const uintptr_t kGroup = 32;

// A 32-bit word in which, once masked with `high`, the top bit of every
// zero unit (byte or 16-bit unit, as `one` and `high` say) is set; several
// words are OR'ed before the mask.
template <uint32_t one>
inline uint32_t zeroBits(const void* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return (w - one) & ~w;
}

// The units of `Char` before the first zero one.
template <class Char, uint32_t one, uint32_t high>
ZEMBO_HOT_LOOP size_t lengthOf(const Char* text)
{
    const Char* p = text;
    while ((reinterpret_cast<uintptr_t>(p) & (kGroup - 1)) != 0) {
        if (*p == Char()) {
            return static_cast<size_t>(p - text);
        }
        ++p;
    }
    for (;;) {
        const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
        uint32_t bits = 0;
        for (uintptr_t at = 0; at < kGroup; at += 4) {
            bits |= zeroBits<one>(bytes + at);
        }
        if ((bits & high) != 0) {
            break;
        }
        p += kGroup / sizeof(Char);
    }
    while (*p != Char()) {
        ++p;
    }
    return static_cast<size_t>(p - text);
}

// For a narrow text, groups of bytes below 0x80 are tested with one
// operation less: adding 0x7F to such a byte sets its top bit unless it is
// zero, and no carry leaves the byte. The first group holding a byte of
// 0x80 or more hands the rest to the general test.
ZEMBO_HOT_LOOP size_t asciiLength(const char* text)
{
    const char* p = text;
    while ((reinterpret_cast<uintptr_t>(p) & (kGroup - 1)) != 0) {
        if (*p == '\0') {
            return static_cast<size_t>(p - text);
        }
        ++p;
    }
    for (;;) {
        uint32_t any = 0;
        uint32_t all = ~0u;
        for (uintptr_t at = 0; at < kGroup; at += 4) {
            uint32_t w;
            std::memcpy(&w, p + at, 4);
            any |= w;
            all &= w + 0x7F7F7F7Fu;
        }
        if ((any & 0x80808080u) != 0) {
            return static_cast<size_t>(p - text) + lengthOf<char, 0x01010101u, 0x80808080u>(p);
        }
        if ((all & 0x80808080u) != 0x80808080u) {
            break;
        }
        p += kGroup;
    }
    while (*p != '\0') {
        ++p;
    }
    return static_cast<size_t>(p - text);
}

}  // namespace

ZEMBO_HOT_LOOP size_t text_length(const char* text)
{
    return asciiLength(text);
}
ZEMBO_HOT_LOOP size_t text_length(const wchar_t* text)
{
    static_assert(sizeof(wchar_t) == 2, "UTF-16 units");
    // A text that is not even 2-aligned is read a unit at a time.
    if ((reinterpret_cast<uintptr_t>(text) & 1) != 0) {
        return plainLength(text);
    }
    return lengthOf<wchar_t, 0x00010001u, 0x80008000u>(text);
}

#endif  // ZEMBO_TEXT_SCAN_PLAIN

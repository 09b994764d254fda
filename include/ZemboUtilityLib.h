// ZemboUtilityLib: the public interface of ZemboUtilityLib.dll.
//
// Text results are written into caller buffers by one protocol: the buffer,
// its capacity in characters of the buffer's width, and an optional pointer
// that receives the result's length without the terminator. The length is
// stored whenever the pointer is given; when the capacity does not exceed the
// length the call returns 3 and leaves the buffer untouched, otherwise the
// result and a terminator are copied and the call returns 0. Results that are
// bytes are copied whole (all `length` bytes, then a terminator).
//
// String lists are written into an array of string pointers, its number of
// slots and an optional pointer that receives the number of entries. Strings
// handed out are allocated by the library; passing the same slots to a later
// call releases them.
#ifndef ZEMBO_UTILITY_LIB_H
#define ZEMBO_UTILITY_LIB_H

#include <windows.h>

#include <string>

#if defined(ZEMBO_BUILDING_DLL)
#define ZEMBO_API __declspec(dllexport)
#else
#define ZEMBO_API __declspec(dllimport)
#endif

// ---------------------------------------------------------------------------
// Text encoding and cryptography
namespace ZH_ENCODE {

// Code-page conversions. Results: 0 done, 2 input or buffer null, 3 buffer
// too small (length stored). A failed conversion gives an empty text.
ZEMBO_API int ansi_to_unicode(const char* input, wchar_t* buffer, unsigned int capacity,
                              unsigned int* length, int codePage);
ZEMBO_API int unicode_to_ansi(const wchar_t* input, char* buffer, unsigned int capacity,
                              unsigned int* length, int codePage);
ZEMBO_API int utf8_to_unicode(const char* input, wchar_t* buffer, unsigned int capacity,
                              unsigned int* length);
ZEMBO_API int unicode_to_utf8(const wchar_t* input, char* buffer, unsigned int capacity,
                              unsigned int* length);
ZEMBO_API int latin_to_unicode(const char* input, wchar_t* buffer, unsigned int capacity,
                               unsigned int* length);

// [hex and decimal text]

// [base64]

// [URL and form encoding]

// [comparison and e-mail]

// [MD5]

// [AES]

}  // namespace ZH_ENCODE

// ---------------------------------------------------------------------------
// Files, folders and known paths
namespace ZH_CHECKPATH {
}  // namespace ZH_CHECKPATH

// ---------------------------------------------------------------------------
// Processes, shortcuts, versions and shell execution
namespace ZH_PROCESS {
}  // namespace ZH_PROCESS

// ---------------------------------------------------------------------------
// Registry
namespace ZH_REGISTER {
}  // namespace ZH_REGISTER

// ---------------------------------------------------------------------------
// Default browser and connectivity
namespace ZH_COMMON {
}  // namespace ZH_COMMON

// ---------------------------------------------------------------------------
// HTTP client
namespace ZH_HTTP {
}  // namespace ZH_HTTP

// ---------------------------------------------------------------------------
// ZIP archives
namespace ZH_ZIP {
}  // namespace ZH_ZIP

// ---------------------------------------------------------------------------
// Test exports: both add two integers, wrapping on overflow.
class ZEMBO_API CMyTestDll {
public:
    CMyTestDll();
    ~CMyTestDll();
    CMyTestDll& operator=(const CMyTestDll& other);
    static int Add(int a, int b);
};

extern "C" ZEMBO_API int Add(int a, int b);

#endif  // ZEMBO_UTILITY_LIB_H

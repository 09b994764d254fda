// ZH_ENCODE exports: check the pointers, run the string-level function, hand
// the result back under the text or list protocol.
#include "external/util/win32.h"

#include "ZemboUtilityLib.h"
#include "api/api_result.h"
#include "api/string_list.h"
#include "api/text_buffer.h"
#include "encode/code_page.h"

using api::copyToBuffer;

namespace ZH_ENCODE {

// ---- code-page conversions -------------------------------------------------

int ansi_to_unicode(const char* input, wchar_t* buffer, unsigned int capacity,
                    unsigned int* length, int codePage)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(ansi_to_unicode_str(input, codePage), buffer, capacity, length);
}

int unicode_to_ansi(const wchar_t* input, char* buffer, unsigned int capacity,
                    unsigned int* length, int codePage)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(unicode_to_ansi_str(input, codePage), buffer, capacity, length);
}

int utf8_to_unicode(const char* input, wchar_t* buffer, unsigned int capacity,
                    unsigned int* length)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(utf8_to_unicode_str(input), buffer, capacity, length);
}

int unicode_to_utf8(const wchar_t* input, char* buffer, unsigned int capacity,
                    unsigned int* length)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(unicode_to_utf8_str(input), buffer, capacity, length);
}

int latin_to_unicode(const char* input, wchar_t* buffer, unsigned int capacity,
                     unsigned int* length)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(latin_to_unicode_str(input), buffer, capacity, length);
}

// ---- hex and decimal text ---------------------------------------------------

// ---- base64 -----------------------------------------------------------------

// ---- URL and form encoding --------------------------------------------------

// ---- comparison and e-mail --------------------------------------------------

// ---- MD5 ----------------------------------------------------------------------

// ---- AES ----------------------------------------------------------------------

}  // namespace ZH_ENCODE

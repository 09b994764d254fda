// ZH_ENCODE exports: check the pointers, run the string-level function, hand
// the result back under the text or list protocol.
#include "external/util/win32.h"

#include "ZemboUtilityLib.h"
#include "api/api_result.h"
#include "api/string_list.h"
#include "api/text_buffer.h"
#include "encode/aes_str.h"
#include "encode/code_page.h"
#include "encode/md5_str.h"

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

int encode_md5(const char* text, char* buffer, unsigned int capacity, unsigned int* length)
{
    if (text == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(encode_md5_str(text), buffer, capacity, length);
}

int encode_md5(const wchar_t* text, wchar_t* buffer, unsigned int capacity,
               unsigned int* length)
{
    if (text == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(encode_md5_wstr(text), buffer, capacity, length);
}

int encode_file_md5(const char* path, char* buffer, unsigned int capacity, unsigned int* length)
{
    if (path == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    const std::string digest = encode_file_md5_str(path);
    if (digest.empty()) {
        return api::Failed;
    }
    return copyToBuffer(digest, buffer, capacity, length);
}

int encode_file_md5(const wchar_t* path, wchar_t* buffer, unsigned int capacity,
                    unsigned int* length)
{
    if (path == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    const std::wstring digest = encode_file_md5_wstr(path);
    if (digest.empty()) {
        return api::Failed;
    }
    return copyToBuffer(digest, buffer, capacity, length);
}

// ---- AES ----------------------------------------------------------------------

namespace {

// The checks both AES exports make, in their order.
int checkAesArguments(int keyLength, const unsigned char* key, const unsigned char* iv,
                      const char* input, int mode, const int* offset, const char* buffer)
{
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) {
        return api::BadKeyLength;
    }
    if (key == nullptr || iv == nullptr) {
        return api::NullKeyOrIv;
    }
    if (input == nullptr) {
        return api::BadInput;
    }
    if (mode != 0 && mode != 1 && mode != 2) {
        return api::BadMode;
    }
    if (offset == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return api::Ok;
}

}  // namespace

int encode_aes(int keyLength, const unsigned char* key, const unsigned char* iv,
               const char* input, int mode, int* offset, char* buffer, unsigned int capacity,
               unsigned int* length)
{
    const int check = checkAesArguments(keyLength, key, iv, input, mode, offset, buffer);
    if (check != api::Ok) {
        return check;
    }
    return copyToBuffer(encode_aes_str(keyLength, key, iv, input, mode, offset), buffer,
                        capacity, length);
}

int decode_aes(int keyLength, const unsigned char* key, const unsigned char* iv,
               const char* input, int mode, int* offset, char* buffer, unsigned int capacity,
               unsigned int* length)
{
    const int check = checkAesArguments(keyLength, key, iv, input, mode, offset, buffer);
    if (check != api::Ok) {
        return check;
    }
    return copyToBuffer(decode_aes_str(keyLength, key, iv, input, mode, offset), buffer,
                        capacity, length);
}

}  // namespace ZH_ENCODE

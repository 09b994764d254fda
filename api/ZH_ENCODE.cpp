// ZH_ENCODE exports: check the pointers, run the encoding routine on the
// caller's text in place, hand the result back under the text or list
// protocol.
#include "external/util/win32.h"

#include "ZemboUtilityLib.h"
#include "api/api_result.h"
#include "api/string_list.h"
#include "api/text_buffer.h"
#include "encode/code_page.h"
#include "encode/compare.h"
#include "encode/email.h"
#include "encode/hex.h"
#include "encode/md5_str.h"
#include "encode/text_codecs.h"
#include "encode/text_length.h"

using api::copyToBuffer;

namespace ZH_ENCODE {

namespace {

// A codec on the caller's narrow text, read in place.
template <class Codec>
int codeText(const Codec& codec, const char* input, char* buffer, unsigned int capacity,
             unsigned int* length)
{
    return api::writeCodecToBuffer(codec, input, text_length(input), buffer, capacity, length);
}

// A codec on the UTF-8 form of the caller's wide text, widened.
template <class Codec>
int codeWideText(const Codec& codec, const wchar_t* input, wchar_t* buffer,
                 unsigned int capacity, unsigned int* length)
{
    const std::string utf8 = unicode_to_utf8_buf(input, text_length(input));
    return api::writeCodecToBuffer(codec, utf8.data(), utf8.size(), buffer, capacity, length);
}

}  // namespace

// ---- code-page conversions -------------------------------------------------

int ansi_to_unicode(const char* input, wchar_t* buffer, unsigned int capacity,
                    unsigned int* length, int codePage)
{
    // The input pointer is read by the conversion and the buffer is written by copyToBuffer, so
    // both are tested before either runs. A null length or a zero capacity is not refused here;
    // both go on to copyToBuffer.
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(ansi_to_unicode_str(input, codePage), buffer, capacity, length);
}

// The reverse direction of ansi_to_unicode. The caller must pass the same codePage to both to get
// matching text back, and the number goes to the conversion unchecked.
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

int dec_to_hex(long long value, char* buffer, unsigned int capacity, unsigned int* length)
{
    // The value is passed by number, so the buffer is the only pointer to test; zero and negative
    // values go on to dec_to_hex_str like all others.
    if (buffer == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(dec_to_hex_str(value), buffer, capacity, length);
}

int binary_to_hex(const char* input, char* buffer, unsigned int capacity, unsigned int* length,
                  bool upper)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return codeText(HexEncoding{upper}, input, buffer, capacity, length);
}

int hex_to_binary(const char* input, char* buffer, unsigned int capacity, unsigned int* length)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return codeText(HexDecoding{}, input, buffer, capacity, length);
}

// The number goes out through value and not through the return code, so that a parsed number
// cannot be mistaken for an api result. The count is handed to hex_to_dec_value unchecked.
int hex_to_dec(const char* text, int count, long long* value)
{
    // This test stands before the store, so *value is unchanged when InvalidArgument comes back.
    if (text == nullptr || value == nullptr) {
        return api::InvalidArgument;
    }
    *value = hex_to_dec_value(text, count);
    // Ok confirms the pointers and the store, not that the text was a well-formed number.
    return api::Ok;
}

// ---- base64 -----------------------------------------------------------------

int encode_base64(const char* input, char* buffer, unsigned int capacity, unsigned int* length)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return codeText(Base64Encoding{}, input, buffer, capacity, length);
}

int decode_base64(const char* input, char* buffer, unsigned int capacity, unsigned int* length)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return codeText(Base64Decoding{}, input, buffer, capacity, length);
}

// ---- URL and form encoding --------------------------------------------------

int encode_url(const char* input, char* buffer, unsigned int capacity, unsigned int* length)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return codeText(UrlEncoding{}, input, buffer, capacity, length);
}

int encode_url(const wchar_t* input, wchar_t* buffer, unsigned int capacity,
               unsigned int* length)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return codeWideText(UrlEncoding{}, input, buffer, capacity, length);
}

int encode_form(const char* input, char* buffer, unsigned int capacity, unsigned int* length)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return codeText(FormEncoding{}, input, buffer, capacity, length);
}

int encode_form(const wchar_t* input, wchar_t* buffer, unsigned int capacity,
                unsigned int* length)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return codeWideText(FormEncoding{}, input, buffer, capacity, length);
}

int decode_url(const char* input, char* buffer, unsigned int capacity, unsigned int* length)
{
    if (input == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return codeText(UrlDecoding{}, input, buffer, capacity, length);
}

// ---- comparison and e-mail --------------------------------------------------

bool equal_no_case(const wchar_t* first, const wchar_t* second)
{
    // A null is equal to nothing, not even to another null: two null pointers give false. Two
    // empty strings pass this test and are compared normally.
    if (first == nullptr || second == nullptr) {
        return false;
    }
    return equal_no_case_wstr(first, second);
}

bool isEmailEffective(const wchar_t* text)
{
    if (text == nullptr) {
        return false;
    }
    return isEmailEffectiveStr(text);
}

int separateEmail(const wchar_t* list, const wchar_t* separator, wchar_t** slots,
                  unsigned int count, unsigned int* needed)
{
    // The separator is a required string, not an optional one. The needed pointer is not tested
    // here and goes to fillStringList as given.
    if (list == nullptr || separator == nullptr || slots == nullptr) {
        return api::InvalidArgument;
    }
    // The addresses are gathered in full before the first slot is handled, so fillStringList knows
    // the total when it compares it with count. The vector lasts only for this call.
    std::vector<std::wstring> vecEmail;
    separateEmailStr(list, separator, vecEmail);
    return api::fillStringList(vecEmail, slots, count, needed);
}

// ---- MD5 ----------------------------------------------------------------------

int encode_md5(const char* text, char* buffer, unsigned int capacity, unsigned int* length)
{
    if (text == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(encode_md5_buf(text, text_length(text)), buffer, capacity, length);
}

int encode_md5(const wchar_t* text, wchar_t* buffer, unsigned int capacity,
               unsigned int* length)
{
    if (text == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    return copyToBuffer(encode_md5_wbuf(text, text_length(text)), buffer, capacity, length);
}

// Unlike the text overloads of encode_md5, this one can fail after the pointer checks, because the
// file may not be readable. That case has its own result, api::Failed.
int encode_file_md5(const char* path, char* buffer, unsigned int capacity, unsigned int* length)
{
    if (path == nullptr || buffer == nullptr) {
        return api::InvalidArgument;
    }
    const std::string digest = encode_file_md5_str(path);
    // An empty digest can only mean failure, since MD5 yields 16 bytes even for a file of zero
    // length. Without this test the caller would get copyToBuffer's answer for an empty string
    // instead of Failed.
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
    // The same failure test as in the narrow overload, made before the buffer is touched.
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
    // The length counts bytes, not bits: 16, 24 and 32 are the AES-128, AES-192 and AES-256 keys,
    // and 128 is refused. As this is the first test, a length of 20 with a null key answers
    // BadKeyLength, not NullKeyOrIv.
    if (keyLength != 16 && keyLength != 24 && keyLength != 32) {
        return api::BadKeyLength;
    }
    // The iv is required whatever the mode. Only the pointers can be tested; the caller must see
    // to it that key really has keyLength readable bytes.
    if (key == nullptr || iv == nullptr) {
        return api::NullKeyOrIv;
    }
    if (input == nullptr) {
        return api::BadInput;
    }
    // Only 0, 1 and 2 go through to the AES functions; -1 or 3 ends here with BadMode.
    if (mode != 0 && mode != 1 && mode != 2) {
        return api::BadMode;
    }
    // These two come last, so a null buffer together with a bad mode is reported as BadMode.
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
    const AesSettings aes{keyLength, key, iv, mode, offset};
    return codeText(AesEncryption{aes}, input, buffer, capacity, length);
}

int decode_aes(int keyLength, const unsigned char* key, const unsigned char* iv,
               const char* input, int mode, int* offset, char* buffer, unsigned int capacity,
               unsigned int* length)
{
    const int check = checkAesArguments(keyLength, key, iv, input, mode, offset, buffer);
    if (check != api::Ok) {
        return check;
    }
    const AesSettings aes{keyLength, key, iv, mode, offset};
    return codeText(AesDecryption{aes}, input, buffer, capacity, length);
}

}  // namespace ZH_ENCODE

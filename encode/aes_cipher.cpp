#include "encode/aes_cipher.h"

#include <climits>
#include <cstring>

#include "encode/aes_core.h"

// The key and IV that a cipher built without them uses: 32 hexadecimal
// digits each, set by the build. The exports never build such a cipher.
#if !defined(ZEMBO_AES_DEFAULT_KEY) || !defined(ZEMBO_AES_DEFAULT_IV)
#error "the build defines ZEMBO_AES_DEFAULT_KEY and ZEMBO_AES_DEFAULT_IV"
#endif

namespace {

const int kBlock = 16;

// constexpr so that the static_asserts below can use it at compile time; -1 marks a character that
// is no hexadecimal digit.
constexpr int hexValue(char c)
{
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// A shorter text fails at its terminator, which is no digit, so nothing beyond it is read.
constexpr bool isBlockHex(const char* text)
{
    for (int i = 0; i < 2 * kBlock; ++i) {
        if (hexValue(text[i]) < 0) {
            return false;
        }
    }
    return text[2 * kBlock] == '\0';
}

static_assert(isBlockHex(ZEMBO_AES_DEFAULT_KEY), "default key: 32 hexadecimal digits");
static_assert(isBlockHex(ZEMBO_AES_DEFAULT_IV), "default IV: 32 hexadecimal digits");

// Needs 32 valid digits, which the static_asserts guarantee for both defaults. Each pair makes one
// byte: "3c" gives 3 << 4 | 12 = 60.
void fromHex(const char* text, unsigned char* bytes)
{
    for (int i = 0; i < kBlock; ++i) {
        bytes[i] = static_cast<unsigned char>((hexValue(text[2 * i]) << 4) |
                                              hexValue(text[2 * i + 1]));
    }
}

}  // namespace

AesCipher::AesCipher(int keyLength, const unsigned char* key, const unsigned char* iv)
{
    fromHex(ZEMBO_AES_DEFAULT_KEY, m_defaultKey);
    fromHex(ZEMBO_AES_DEFAULT_IV, m_defaultIv);
    std::memset(m_key, 0, sizeof m_key);
    std::memset(m_iv, 0, sizeof m_iv);
    m_nKeyLen = 0;
    m_pIn = nullptr;
    m_pOut = nullptr;
    if (keyLength == 16 || keyLength == 24 || keyLength == 32) {
        m_nKeyLen = keyLength;
        if (key != nullptr) {
            std::memcpy(m_key, key, static_cast<size_t>(keyLength));
        } else {
            std::memcpy(m_key, m_defaultKey, sizeof m_defaultKey);
        }
    }
    std::memcpy(m_iv, iv != nullptr ? iv : m_defaultIv, sizeof m_iv);
}

AesCipher::~AesCipher()
{
    delete[] m_pIn;
    m_pIn = nullptr;
    delete[] m_pOut;
    m_pOut = nullptr;
}

bool AesCipher::usable(int length, int mode, const int* offset) const
{
    // Padding adds up to 16 bytes, so the upper bound keeps length + pad within int.
    if (m_nKeyLen == 0 || length < 0 || length > INT_MAX - kBlock) {
        return false;
    }
    if (mode == Cfb128) {
        return offset != nullptr;
    }
    return mode == Cbc || mode == Ecb;
}

std::string AesCipher::encrypt(const unsigned char* input, int length, int mode, int* offset) const
{
    if (!usable(length, mode, offset)) {
        return std::string();
    }
    std::string result(static_cast<size_t>(length + kBlock - length % kBlock), '\0');
    encryptInto(input, length, mode, offset, reinterpret_cast<unsigned char*>(&result[0]));
    return result;
}

std::string AesCipher::decrypt(const unsigned char* input, int length, int mode, int* offset) const
{
    if (!usable(length, mode, offset) || length == 0 || length % kBlock != 0) {
        return std::string();
    }
    std::string result(static_cast<size_t>(length), '\0');
    unsigned char* output = reinterpret_cast<unsigned char*>(&result[0]);
    result.resize(decryptInto(input, length, mode, offset, output));
    return result;
}

size_t AesCipher::encryptInto(const unsigned char* input, int length, int mode, int* offset,
                              unsigned char* output) const
{
    if (!usable(length, mode, offset)) {
        return 0;
    }
    // The whole blocks go straight from the input; the last block, which
    // takes the padding, is put together here.
    const int pad = kBlock - length % kBlock;
    const int whole = length - length % kBlock;
    unsigned char last[kBlock];
    if (whole < length) {
        std::memcpy(last, input + whole, static_cast<size_t>(length - whole));
    }
    std::memset(last + (length - whole), pad, static_cast<size_t>(pad));

    AesKeySchedule context;
    aes_key_schedule_encrypt(&context, m_key, m_nKeyLen * 8);
    unsigned char iv[kBlock];
    std::memcpy(iv, m_iv, sizeof iv);
    switch (mode) {
    case Cbc:
        aes_process_cbc(&context, kAesEncrypt, whole, iv, input, output);
        aes_process_cbc(&context, kAesEncrypt, kBlock, iv, last, output + whole);
        break;
    case Ecb:
        for (int at = 0; at < whole; at += kBlock) {
            aes_process_block(&context, kAesEncrypt, input + at, output + at);
        }
        aes_process_block(&context, kAesEncrypt, last, output + whole);
        break;
    default:
        aes_process_cfb128(&context, kAesEncrypt, whole, offset, iv, input, output);
        aes_process_cfb128(&context, kAesEncrypt, kBlock, offset, iv, last, output + whole);
        break;
    }
    return static_cast<size_t>(whole + kBlock);
}

size_t AesCipher::decryptInto(const unsigned char* input, int length, int mode, int* offset,
                              unsigned char* output) const
{
    if (!usable(length, mode, offset) || length == 0 || length % kBlock != 0) {
        return 0;
    }
    // CFB deciphers with the forward cipher.
    AesKeySchedule context;
    if (mode == Cfb128) {
        aes_key_schedule_encrypt(&context, m_key, m_nKeyLen * 8);
    } else {
        aes_key_schedule_decrypt(&context, m_key, m_nKeyLen * 8);
    }
    unsigned char iv[kBlock];
    std::memcpy(iv, m_iv, sizeof iv);
    // The last block, which holds the padding, is deciphered here, so that
    // only the bytes of the result reach the output.
    const int head = length - kBlock;
    unsigned char last[kBlock];
    switch (mode) {
    case Cbc:
        aes_process_cbc(&context, kAesDecrypt, head, iv, input, output);
        aes_process_cbc(&context, kAesDecrypt, kBlock, iv, input + head, last);
        break;
    case Ecb:
        for (int at = 0; at < head; at += kBlock) {
            aes_process_block(&context, kAesDecrypt, input + at, output + at);
        }
        aes_process_block(&context, kAesDecrypt, input + head, last);
        break;
    default:
        aes_process_cfb128(&context, kAesDecrypt, head, offset, iv, input, output);
        aes_process_cfb128(&context, kAesDecrypt, kBlock, offset, iv, input + head, last);
        break;
    }

    int pad = last[kBlock - 1];
    if (pad > kBlock) {
        pad = 0;
    }
    std::memcpy(output + head, last, static_cast<size_t>(kBlock - pad));
    return static_cast<size_t>(length - pad);
}

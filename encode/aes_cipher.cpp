/*
 * Enciphers and deciphers byte strings with AES in CBC, ECB or 128-bit CFB, padding each plaintext
 * to whole 16-byte blocks. The constructor fixes key and IV; a key length other than 16, 24 or 32
 * leaves an object whose calls all return an empty string. Both directions first ask usable, then
 * work in place on the string they return. Key schedule and IV copy are local to each call, so
 * calls leave the object unchanged, and only the caller's CFB offset can link them.
 */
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
    // Always 1 to 16: 5 bytes get 11 more, while 16 bytes get a whole extra block, so the last
    // byte always tells how much to remove.
    const int pad = kBlock - length % kBlock;
    const int total = length + pad;
    // The string starts out filled with the padding value; copying the input over its front leaves
    // just the tail as padding.
    std::string result(static_cast<size_t>(total), static_cast<char>(pad));
    unsigned char* data = reinterpret_cast<unsigned char*>(&result[0]);
    if (length > 0) {
        std::memcpy(data, input, static_cast<size_t>(length));
    }

    AesKeySchedule context;
    aes_key_schedule_encrypt(&context, m_key, m_nKeyLen * 8);
    unsigned char iv[kBlock];
    // The mode functions get a copy, so m_iv stays the starting value for the next call.
    std::memcpy(iv, m_iv, sizeof iv);
    switch (mode) {
    case Cbc:
        aes_process_cbc(&context, kAesEncrypt, total, iv, data, data);
        break;
    case Ecb:
        for (int at = 0; at < total; at += kBlock) {
            aes_process_block(&context, kAesEncrypt, data + at, data + at);
        }
        break;
    default:
        aes_process_cfb128(&context, kAesEncrypt, total, offset, iv, data, data);
        break;
    }
    return result;
}

std::string AesCipher::decrypt(const unsigned char* input, int length, int mode, int* offset) const
{
    if (!usable(length, mode, offset) || length == 0 || length % kBlock != 0) {
        return std::string();
    }
    std::string result(reinterpret_cast<const char*>(input), static_cast<size_t>(length));
    unsigned char* data = reinterpret_cast<unsigned char*>(&result[0]);

    // CFB deciphers with the forward cipher.
    AesKeySchedule context;
    if (mode == Cfb128) {
        aes_key_schedule_encrypt(&context, m_key, m_nKeyLen * 8);
    } else {
        aes_key_schedule_decrypt(&context, m_key, m_nKeyLen * 8);
    }
    unsigned char iv[kBlock];
    std::memcpy(iv, m_iv, sizeof iv);
    switch (mode) {
    case Cbc:
        aes_process_cbc(&context, kAesDecrypt, length, iv, data, data);
        break;
    case Ecb:
        for (int at = 0; at < length; at += kBlock) {
            aes_process_block(&context, kAesDecrypt, data + at, data + at);
        }
        break;
    default:
        aes_process_cfb128(&context, kAesDecrypt, length, offset, iv, data, data);
        break;
    }

    // The last byte gives the padding length: 11 in a 16-byte result leaves 5 bytes. A value of 0
    // or above 16 removes nothing. As length is at least 16 here, the new size can't be negative.
    int pad = data[length - 1];
    if (pad > kBlock) {
        pad = 0;
    }
    result.resize(static_cast<size_t>(length - pad));
    return result;
}

// The MD5 and AES exports through the DLL against crypto_reference.h, under
// every shape of the buffer protocol.
#include <gtest/gtest.h>

#include "external/util/win32.h"

#include <string>

#include "ZemboUtilityLib.h"
#include "encode_codecs/buffer_call.h"
#include "encode_codecs/codec_reference.h"
#include "encode_crypto/crypto_reference.h"

namespace {

using reference::Random;

std::wstring widen(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

TEST(CryptoExportsReference, Md5NarrowAndWide)
{
    ASSERT_EQ(1252u, GetACP());
    Random random(31);
    const TextExport<char> narrow =
        static_cast<int (*)(const char*, char*, unsigned int, unsigned int*)>(
            &ZH_ENCODE::encode_md5);
    const TextExport<wchar_t> wide =
        static_cast<int (*)(const wchar_t*, wchar_t*, unsigned int, unsigned int*)>(
            &ZH_ENCODE::encode_md5);
    auto check = [&](size_t size) {
        const std::string text = random.bytes(size, true);
        expectAllShapes(narrow, text, reference::md5(text));
        // Latin-1 code points are the code page 1252 bytes but for 0x80..0x9F.
        std::wstring latin(text.size(), L'a');
        std::string ansi(text.size(), 'a');
        for (size_t i = 0; i < text.size(); ++i) {
            const unsigned char b = static_cast<unsigned char>(text[i]);
            const bool same = b < 0x80 || b >= 0xA0;
            latin[i] = same ? static_cast<wchar_t>(b) : L'x';
            ansi[i] = same ? text[i] : 'x';
        }
        expectAllShapes(wide, latin, widen(reference::md5(ansi)));
    };
    for (size_t size = 0; size <= 4096; ++size) {
        check(size);
    }
    check((4u << 20) + 3);
}

TEST(CryptoExportsReference, AesEveryKeyAndMode)
{
    Random random(32);
    const unsigned char iv[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
    for (int keyLength : {16, 24, 32}) {
        const std::string key = random.bytes(static_cast<size_t>(keyLength), false);
        for (int mode : {0, 1, 2}) {
            int offset = 0;
            const TextExport<char> encode = [&](const char* in, char* b, unsigned int c,
                                                unsigned int* l) {
                return ZH_ENCODE::encode_aes(keyLength, reference::bytesOf(key), iv, in, mode,
                                             &offset, b, c, l);
            };
            const TextExport<char> decode = [&](const char* in, char* b, unsigned int c,
                                                unsigned int* l) {
                return ZH_ENCODE::decode_aes(keyLength, reference::bytesOf(key), iv, in, mode,
                                             &offset, b, c, l);
            };
            auto check = [&](size_t size) {
                const std::string text = random.bytes(size, true);
                int expectedOffset = 0;
                expectAllShapes(encode, text,
                                reference::aesEncrypt(key, iv, text, mode, &expectedOffset));
                // Any zero-free ciphertext, of a length that is a multiple of
                // 16 or not.
                const std::string cipher = random.bytes(size, true);
                expectAllShapes(decode, cipher,
                                reference::aesDecrypt(key, iv, cipher, mode, &expectedOffset));
            };
            for (size_t size = 0; size <= 4096; size += (size < 300 ? 1 : 13)) {
                check(size);
            }
            check((2u << 20) + 32);

            // A CFB offset out of 0..15 comes back modulo 16, and also from a
            // call whose buffer is too small.
            for (int start : {0, 5, 15, 16, 21, -1}) {
                const std::string text = "offset";
                int expectedOffset = start;
                const std::string expected =
                    reference::aesEncrypt(key, iv, text, mode, &expectedOffset);
                for (unsigned int capacity : {64u, 0u}) {
                    offset = start;
                    char buffer[64];
                    unsigned int length = 0;
                    encode(text.c_str(), buffer, capacity, &length);
                    EXPECT_EQ(mode == 2 ? expectedOffset : start, offset)
                        << start << ", capacity " << capacity;
                }
            }
        }
    }
}

}  // namespace

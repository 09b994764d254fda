// MD5 written out from RFC 1321 step by step, and AES over whole messages as
// the cipher object first did it (the padded message in one work buffer,
// enciphered in place with the core functions). The cipher object and the
// exports must give exactly these results.
#ifndef ZEMBO_TESTS_ENCODE_CRYPTO_CRYPTO_REFERENCE_H
#define ZEMBO_TESTS_ENCODE_CRYPTO_CRYPTO_REFERENCE_H

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "encode/aes_core.h"
#include "encode_crypto/crypto_vectors.h"

namespace reference {

// The digest of `message` as 32 lower-case digits.
inline std::string md5(const std::string& message)
{
    static const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                                   5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                                   4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                                   6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    uint32_t constant[64];
    for (int i = 0; i < 64; ++i) {
        constant[i] =
            static_cast<uint32_t>(std::floor(std::fabs(std::sin(i + 1.0)) * 4294967296.0));
    }
    std::string padded = message + '\x80';
    while (padded.size() % 64 != 56) {
        padded += '\0';
    }
    const uint64_t bits = static_cast<uint64_t>(message.size()) * 8;
    for (int i = 0; i < 8; ++i) {
        padded += static_cast<char>(bits >> (8 * i));
    }
    uint32_t h[4] = {0x67452301u, 0xefcdab89u, 0x98badcfeu, 0x10325476u};
    for (size_t at = 0; at < padded.size(); at += 64) {
        uint32_t m[16];
        for (int i = 0; i < 16; ++i) {
            m[i] = 0;
            for (int k = 3; k >= 0; --k) {
                m[i] = (m[i] << 8) | static_cast<unsigned char>(padded[at + 4 * i + k]);
            }
        }
        uint32_t a = h[0], b = h[1], c = h[2], d = h[3];
        for (int i = 0; i < 64; ++i) {
            uint32_t f;
            int g;
            if (i < 16) {
                f = (b & c) | (~b & d);
                g = i;
            } else if (i < 32) {
                f = (d & b) | (~d & c);
                g = (5 * i + 1) % 16;
            } else if (i < 48) {
                f = b ^ c ^ d;
                g = (3 * i + 5) % 16;
            } else {
                f = c ^ (b | ~d);
                g = (7 * i) % 16;
            }
            const uint32_t sum = a + f + constant[i] + m[g];
            a = d;
            d = c;
            c = b;
            b = b + ((sum << kShift[i]) | (sum >> (32 - kShift[i])));
        }
        h[0] += a;
        h[1] += b;
        h[2] += c;
        h[3] += d;
    }
    std::string digest;
    for (uint32_t word : h) {
        for (int i = 0; i < 4; ++i) {
            digest += static_cast<char>(word >> (8 * i));
        }
    }
    return crypto_vectors::toHex(digest);
}

inline const unsigned char* bytesOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// The padded message enciphered in `mode` (0 CBC, 1 ECB, 2 CFB-128 from
// *offset, which is read and written).
inline std::string aesEncrypt(const std::string& key, const unsigned char* iv,
                              const std::string& data, int mode, int* offset)
{
    const size_t pad = 16 - data.size() % 16;
    std::string work = data + std::string(pad, static_cast<char>(pad));
    unsigned char* p = reinterpret_cast<unsigned char*>(&work[0]);
    const int length = static_cast<int>(work.size());
    AesKeySchedule schedule;
    aes_key_schedule_encrypt(&schedule, bytesOf(key), static_cast<int>(key.size() * 8));
    unsigned char chain[16];
    std::memcpy(chain, iv, 16);
    if (mode == 0) {
        aes_process_cbc(&schedule, kAesEncrypt, length, chain, p, p);
    } else if (mode == 1) {
        for (int at = 0; at < length; at += 16) {
            aes_process_block(&schedule, kAesEncrypt, p + at, p + at);
        }
    } else {
        aes_process_cfb128(&schedule, kAesEncrypt, length, offset, chain, p, p);
    }
    return work;
}

// The deciphered message without the padding that its last byte names (none
// when above 16); empty for a length of 0 or not a multiple of 16, which
// leaves *offset alone.
inline std::string aesDecrypt(const std::string& key, const unsigned char* iv,
                              const std::string& data, int mode, int* offset)
{
    if (data.empty() || data.size() % 16 != 0) {
        return std::string();
    }
    std::string work = data;
    unsigned char* p = reinterpret_cast<unsigned char*>(&work[0]);
    const int length = static_cast<int>(work.size());
    AesKeySchedule schedule;
    if (mode == 2) {
        aes_key_schedule_encrypt(&schedule, bytesOf(key), static_cast<int>(key.size() * 8));
    } else {
        aes_key_schedule_decrypt(&schedule, bytesOf(key), static_cast<int>(key.size() * 8));
    }
    unsigned char chain[16];
    std::memcpy(chain, iv, 16);
    if (mode == 0) {
        aes_process_cbc(&schedule, kAesDecrypt, length, chain, p, p);
    } else if (mode == 1) {
        for (int at = 0; at < length; at += 16) {
            aes_process_block(&schedule, kAesDecrypt, p + at, p + at);
        }
    } else {
        aes_process_cfb128(&schedule, kAesDecrypt, length, offset, chain, p, p);
    }
    size_t pad = p[length - 1];
    if (pad > 16) {
        pad = 0;
    }
    work.resize(work.size() - pad);
    return work;
}

}  // namespace reference

#endif  // ZEMBO_TESTS_ENCODE_CRYPTO_CRYPTO_REFERENCE_H

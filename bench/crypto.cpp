// Throughput of MD5 and of AES-128, AES-192 and AES-256 in CBC, ECB and
// CFB-128, both directions, through the DLL's exports beside the core
// routines (the MD5 class, AesCipher), in MB/s (10^6 bytes per second, best
// of 5 calls; MD5 on 16 MiB, AES on 4 MiB). Each line is
// "<name> <export MB/s> <core MB/s>"; bench/crypto.sh sets the figures beside
// OpenSSL's.
#include "external/util/win32.h"

#include <cstdio>
#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "encode/aes_cipher.h"
#include "encode/md5.h"
#include "best_rate.h"

namespace {

const size_t kMd5Bytes = 16u << 20;
const size_t kAesBytes = 4u << 20;
const int kRuns = 5;

template <class Work>
double megabytesPerSecond(double bytes, Work work)
{
    return bench::bestRate(bytes, kRuns, work);
}

// Each run stores a byte of its result here. A volatile write must take place, so the compiler
// can't drop the measured work as unused.
volatile unsigned sink;

// Bytes 1..255: an export's input ends at its first zero byte, so the
// ciphertexts handed to decode_aes are such bytes too (any 16-byte blocks
// decipher).
std::string zeroFreeBytes(size_t size, unsigned int seed)
{
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>(1 + (seed >> 16) % 255);
    }
    return bytes;
}

const unsigned char* bytesOf(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

}  // namespace

int main()
{
    const std::string text = zeroFreeBytes(kMd5Bytes, 7);
    char digest[40];
    const double md5Export = megabytesPerSecond(static_cast<double>(text.size()), [&] {
        return ZH_ENCODE::encode_md5(text.c_str(), digest, sizeof digest, nullptr) == 0;
    });
    const double md5Core = megabytesPerSecond(static_cast<double>(text.size()), [&] {
        MD5 md5;
        md5.update(text.data(), text.size());
        sink = md5.digest()[0];
        return true;
    });
    std::printf("md5 %.1f %.1f\n", md5Export, md5Core);
    std::fflush(stdout);

    const unsigned char key[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe,
                                   0x2b, 0x73, 0xae, 0xf0, 0x85, 0x7d, 0x77, 0x81,
                                   0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61, 0x08, 0xd7,
                                   0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};
    const unsigned char iv[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    // A plaintext that pads to exactly 4 MiB, and a 4 MiB ciphertext.
    const std::string plain = zeroFreeBytes(kAesBytes - 1, 11);
    const std::string cipher = zeroFreeBytes(kAesBytes, 13);
    std::vector<char> buffer(kAesBytes + 32);
    const unsigned int capacity = static_cast<unsigned int>(buffer.size());
    const double bytes = static_cast<double>(kAesBytes);
    struct Mode {
        const char* name;
        int mode;
    } modes[] = {{"cbc", Cbc}, {"ecb", Ecb}, {"cfb", Cfb128}};
    for (int keyLength : {16, 24, 32}) {
        const AesCipher aes(keyLength, key, iv);
        for (const Mode& m : modes) {
            int offset = 0;
            const double encryptExport = megabytesPerSecond(bytes, [&] {
                return ZH_ENCODE::encode_aes(keyLength, key, iv, plain.c_str(), m.mode, &offset,
                                             buffer.data(), capacity, nullptr) == 0;
            });
            const double decryptExport = megabytesPerSecond(bytes, [&] {
                return ZH_ENCODE::decode_aes(keyLength, key, iv, cipher.c_str(), m.mode, &offset,
                                             buffer.data(), capacity, nullptr) == 0;
            });
            const double encryptCore = megabytesPerSecond(bytes, [&] {
                const int size = static_cast<int>(plain.size());
                sink = static_cast<unsigned char>(aes.encrypt(bytesOf(plain), size, m.mode, &offset)[0]);
                return true;
            });
            const double decryptCore = megabytesPerSecond(bytes, [&] {
                const int size = static_cast<int>(cipher.size());
                sink = static_cast<unsigned char>(aes.decrypt(bytesOf(cipher), size, m.mode, &offset)[0]);
                return true;
            });
            std::printf("aes-%d-%s-encrypt %.1f %.1f\n", keyLength * 8, m.name, encryptExport,
                        encryptCore);
            std::printf("aes-%d-%s-decrypt %.1f %.1f\n", keyLength * 8, m.name, decryptExport,
                        decryptCore);
            std::fflush(stdout);
        }
    }
    return 0;
}

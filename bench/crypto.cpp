// Throughput of MD5 and of AES-128 and AES-256 in CBC, ECB and CFB-128, both
// directions, in MB/s (10^6 bytes per second; best of three runs). Each line
// is "<name> <MB/s>"; bench/crypto.sh sets the figures beside OpenSSL's.
#include "external/util/win32.h"

#include <cstdio>
#include <string>
#include <vector>

#include "encode/aes_cipher.h"
#include "encode/md5.h"

namespace {

// Must stay at least kAesMessage * kAesMessages (1 MB * 64 = 64 MB), because the AES runs read
// their messages out of the same buffer.
const size_t kMd5Bytes = 64u << 20;       // one 64 MB message
const int kAesMessage = 1 << 20;          // 1 MB messages ...
const int kAesMessages = 64;              // ... 64 of them

// The counter's frequency is fixed while the system runs, so it is queried once, on the first
// call. The result is only meaningful as a difference between two calls.
double seconds()
{
    static LARGE_INTEGER frequency = [] {
        LARGE_INTEGER f;
        QueryPerformanceFrequency(&f);
        return f;
    }();
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / static_cast<double>(frequency.QuadPart);
}

// Calls work three times and keeps the highest rate, since other load on the machine can only slow
// a run down. The caller states how many bytes one call of work handles: 64e6 bytes in 0.5 s give
// 128.
template <class Work>
double megabytesPerSecond(double bytes, Work work)
{
    double best = 0;
    for (int run = 0; run < 3; ++run) {
        const double start = seconds();
        work();
        const double rate = bytes / (seconds() - start) / 1e6;
        if (rate > best) {
            best = rate;
        }
    }
    return best;
}

// Each run stores a byte of its result here. A volatile write must take place, so the compiler
// can't drop the measured work as unused.
volatile unsigned sink;

}  // namespace

int main()
{
    std::vector<unsigned char> data(kMd5Bytes);
    for (size_t i = 0; i < data.size(); ++i) {
        // The first term repeats every 256 bytes; the second adds one more every 2048 bytes, so
        // neighbouring stretches of the buffer differ.
        data[i] = static_cast<unsigned char>(i * 131 + (i >> 11));
    }

    const double md5 = megabytesPerSecond(static_cast<double>(kMd5Bytes), [&] {
        MD5 digest;
        digest.update(data.data(), data.size());
        sink = digest.digest()[0];
    });
    std::printf("md5 %.1f\n", md5);

    const unsigned char key[32] = {0x60, 0x3d, 0xeb, 0x10, 0x15, 0xca, 0x71, 0xbe,
                                   0x2b, 0x73, 0xae, 0xf0, 0x85, 0x7d, 0x77, 0x81,
                                   0x1f, 0x35, 0x2c, 0x07, 0x3b, 0x61, 0x08, 0xd7,
                                   0x2d, 0x98, 0x10, 0xa3, 0x09, 0x14, 0xdf, 0xf4};
    const unsigned char iv[16] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
    const double aesBytes = static_cast<double>(kAesMessage) * kAesMessages;
    struct Mode {
        const char* name;
        int mode;
    } modes[] = {{"cbc", Cbc}, {"ecb", Ecb}, {"cfb", Cfb128}};
    // Both lengths use the same array: AES-128 takes its first 16 bytes, AES-256 all 32.
    for (int keyLength : {16, 32}) {
        const AesCipher aes(keyLength, key, iv);
        for (const Mode& m : modes) {
            int offset = 0;
            // A ciphertext of one message of 1 MB - 16 bytes, which pads to
            // exactly 1 MB, for the deciphering runs.
            const std::string cipher =
                aes.encrypt(data.data(), kAesMessage - 16, m.mode, &offset);
            const double encrypt = megabytesPerSecond(aesBytes, [&] {
                for (int i = 0; i < kAesMessages; ++i) {
                    int at = 0;
                    // Message i starts i MB into data, so the 64 calls read different input.
                    // Padding adds 16 bytes, so each call enciphers the full 1 MB that aesBytes
                    // counts. The offset starts at 0 for each message, as CFB needs for an
                    // independent stream.
                    sink = static_cast<unsigned char>(
                        aes.encrypt(&data[static_cast<size_t>(i) * kAesMessage], kAesMessage - 16,
                                    m.mode, &at)[0]);
                }
            });
            const double decrypt = megabytesPerSecond(aesBytes, [&] {
                for (int i = 0; i < kAesMessages; ++i) {
                    int at = 0;
                    // Every call deciphers the same ciphertext. Its padding comes off again,
                    // leaving 1 MB - 16 bytes, so element 0 exists.
                    sink = static_cast<unsigned char>(
                        aes.decrypt(reinterpret_cast<const unsigned char*>(cipher.data()),
                                    kAesMessage, m.mode, &at)[0]);
                }
            });
            std::printf("aes-%d-%s-encrypt %.1f\n", keyLength * 8, m.name, encrypt);
            std::printf("aes-%d-%s-decrypt %.1f\n", keyLength * 8, m.name, decrypt);
        }
    }
    return 0;
}

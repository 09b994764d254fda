// The AES exports through the DLL: the order of the argument checks, the
// published vectors, byte results with zero bytes, and the CFB offset.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ZemboUtilityLib.h"
#include "encode_crypto/crypto_vectors.h"

namespace {

using namespace crypto_vectors;

typedef int (*AesExport)(int, const unsigned char*, const unsigned char*, const char*, int, int*,
                         char*, unsigned int, unsigned int*);

struct Direction {
    const char* name;
    AesExport call;
};
const Direction kDirections[] = {{"encode_aes", &ZH_ENCODE::encode_aes},
                                 {"decode_aes", &ZH_ENCODE::decode_aes}};

const unsigned char* bytes(const std::string& s)
{
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Runs an export into a large buffer; the result is the `length` bytes it
// reports, and the byte after them must be the terminator.
std::string run(AesExport call, const std::string& key, const std::string& input, int mode,
                int* offset, int* code = nullptr)
{
    static char buffer[512];
    unsigned int length = 0;
    const std::string iv = fromHex(kSp80038aIv);
    const int result = call(static_cast<int>(key.size()), bytes(key), bytes(iv), input.c_str(),
                            mode, offset, buffer, sizeof buffer, &length);
    if (code != nullptr) {
        *code = result;
    }
    if (result != 0) {
        return "error " + std::to_string(result);
    }
    EXPECT_EQ('\0', buffer[length]) << "terminator after the counted bytes";
    return std::string(buffer, length);
}

// The first failing check decides: 5 key length, 6 key or IV, 7 input,
// 8 mode, 2 offset or buffer; nothing is written when one fails.
TEST(AesExports, ChecksInOrderAndWriteNothingOnFailure)
{
    const unsigned char key[32] = {1};
    const unsigned char iv[16] = {2};
    int offset = 0;
    char buffer[64];
    struct Case {
        int keyLength;
        const unsigned char* key;
        const unsigned char* iv;
        const char* input;
        int mode;
        int* offset;
        char* buffer;
        int expected;
        const char* why;
    } cases[] = {
        {20, nullptr, nullptr, nullptr, 3, nullptr, nullptr, 5, "key length before all"},
        {0, key, iv, "abc", 0, &offset, buffer, 5, "key length 0"},
        {-16, key, iv, "abc", 0, &offset, buffer, 5, "negative key length"},
        {16, nullptr, iv, nullptr, 3, nullptr, nullptr, 6, "null key before input"},
        {24, key, nullptr, nullptr, 3, nullptr, nullptr, 6, "null IV before input"},
        {32, key, iv, nullptr, 3, nullptr, nullptr, 7, "null input before mode"},
        {16, key, iv, "abc", 3, nullptr, nullptr, 8, "mode 3 before pointers"},
        {16, key, iv, "abc", -1, &offset, buffer, 8, "mode -1"},
        {16, key, iv, "abc", 0, nullptr, buffer, 2, "null offset in CBC too"},
        {16, key, iv, "abc", 1, nullptr, buffer, 2, "null offset in ECB too"},
        {16, key, iv, "abc", 2, &offset, nullptr, 2, "null buffer"},
    };
    for (const Direction& d : kDirections) {
        for (const Case& c : cases) {
            std::memset(buffer, 'x', sizeof buffer);
            offset = 9;
            unsigned int length = 77;
            EXPECT_EQ(c.expected, d.call(c.keyLength, c.key, c.iv, c.input, c.mode, c.offset,
                                         c.buffer, sizeof buffer, &length))
                << d.name << ": " << c.why;
            EXPECT_EQ(77u, length) << d.name << ": " << c.why;
            EXPECT_EQ('x', buffer[0]) << d.name << ": " << c.why;
            EXPECT_EQ(9, offset) << d.name << ": " << c.why;
        }
    }
}

// The published ciphertext and one padding block, all 80 bytes, also where
// they hold a zero byte (ECB-AES128, byte 42).
TEST(AesExports, Sp80038aExamplesThroughTheDll)
{
    const std::string plain = fromHex(kSp80038aPlain);
    for (const ModeCase& c : kSp80038a) {
        const std::string key = fromHex(c.key);
        int offset = 0;
        const std::string cipher = run(&ZH_ENCODE::encode_aes, key, plain, c.mode, &offset);
        EXPECT_EQ(std::string(c.cipher) + c.paddingBlock, toHex(cipher)) << c.name;
        if (cipher.find('\0') == std::string::npos) {
            EXPECT_EQ(toHex(plain), toHex(run(&ZH_ENCODE::decode_aes, key, cipher, c.mode, &offset)))
                << c.name;
        }
    }
}

// A ciphertext with a zero byte: the needed length and the buffer cover
// every byte; as input it ends at that byte, which leaves 42 bytes, not
// whole blocks, so deciphering gives an empty result.
TEST(AesExports, ZeroByteCiphertextIsCopiedWholeButCutAsInput)
{
    const ModeCase& ecb128 = kSp80038a[0];
    const std::string key = fromHex(ecb128.key);
    const std::string expected = fromHex(std::string(ecb128.cipher) + ecb128.paddingBlock);
    ASSERT_EQ(42u, expected.find('\0'));

    char buffer[100];
    std::memset(buffer, 'x', sizeof buffer);
    unsigned int length = 0;
    int offset = 0;
    const std::string iv = fromHex(kSp80038aIv);
    ASSERT_EQ(0, ZH_ENCODE::encode_aes(16, bytes(key), bytes(iv), fromHex(kSp80038aPlain).c_str(),
                                       1, &offset, buffer, sizeof buffer, &length));
    EXPECT_EQ(80u, length);
    EXPECT_EQ(toHex(expected), toHex(std::string(buffer, 80)));
    EXPECT_EQ('\0', buffer[80]);
    EXPECT_EQ('x', buffer[81]);

    std::memset(buffer, 'x', sizeof buffer);
    length = 77;
    ASSERT_EQ(0, ZH_ENCODE::decode_aes(16, bytes(key), bytes(iv), expected.c_str(), 1, &offset,
                                       buffer, sizeof buffer, &length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ('\0', buffer[0]);
}

TEST(AesExports, CapacityMustExceedTheResult)
{
    const std::string key = fromHex(kSp80038aKey128);
    const std::string iv = fromHex(kSp80038aIv);
    struct Case {
        unsigned int capacity;
        int expected;
    } cases[] = {{0, 3}, {32, 3}, {33, 0}};
    for (const Case& c : cases) {
        char buffer[40];
        std::memset(buffer, 'x', sizeof buffer);
        unsigned int length = 0;
        int offset = 0;
        EXPECT_EQ(c.expected, ZH_ENCODE::encode_aes(16, bytes(key), bytes(iv), "sixteen bytes...",
                                                    0, &offset, buffer, c.capacity, &length))
            << c.capacity;
        EXPECT_EQ(32u, length) << "a 16-byte input gains a whole padding block";
        if (c.expected != 0) {
            EXPECT_EQ('x', buffer[0]) << "untouched at capacity " << c.capacity;
        }
    }
    char buffer[40];
    int offset = 0;
    EXPECT_EQ(0, ZH_ENCODE::encode_aes(16, bytes(key), bytes(iv), "", 0, &offset, buffer, 40,
                                       nullptr))
        << "length pointer optional";
}

// In CFB-128 the offset is read and written back (a whole number of blocks
// leaves it where it was; outside 0..15 it counts modulo 16); CBC and ECB
// leave it alone.
TEST(AesExports, CfbOffsetIsWrittenBackOthersLeaveIt)
{
    const std::string key = fromHex(kSp80038aKey192);
    struct Case {
        int mode;
        int before;
        int after;
    } cases[] = {{2, 0, 0}, {2, 5, 5}, {2, 17, 1}, {2, -1, 15}, {0, 99, 99}, {1, -5, -5}};
    for (const Case& c : cases) {
        int offset = c.before;
        const std::string cipher = run(&ZH_ENCODE::encode_aes, key, "offset", c.mode, &offset);
        EXPECT_EQ(16u, cipher.size());
        EXPECT_EQ(c.after, offset) << "mode " << c.mode << " from " << c.before;
    }
}

// Through the DLL every mode and key size gives its input back, wherever
// the ciphertext holds no zero byte (the input ends at the first one).
TEST(AesExports, RoundTripsWithoutZeroBytes)
{
    const std::string key = fromHex(kSp80038aKey256);
    for (int keyLength : {16, 24, 32}) {
        for (int mode : {0, 1, 2}) {
            for (int n = 0; n <= 70; ++n) {
                std::string plain;
                for (int i = 0; i < n; ++i) {
                    plain += static_cast<char>(1 + (i * 53 + keyLength) % 255);
                }
                int offset = 0;
                const std::string cipher =
                    run(&ZH_ENCODE::encode_aes, key.substr(0, keyLength), plain, mode, &offset);
                ASSERT_EQ(static_cast<size_t>(n + 16 - n % 16), cipher.size());
                if (cipher.find('\0') != std::string::npos) {
                    continue;
                }
                EXPECT_EQ(plain, run(&ZH_ENCODE::decode_aes, key.substr(0, keyLength), cipher,
                                     mode, &offset))
                    << "key " << keyLength << " mode " << mode << " length " << n;
            }
        }
    }
}

}  // namespace

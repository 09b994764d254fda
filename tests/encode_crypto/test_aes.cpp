// The AES core and the cipher object: published vectors, round trips, the
// CFB keystream offset and the padding rule.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "encode/aes_cipher.h"
#include "encode/aes_core.h"
#include "encode_crypto/crypto_vectors.h"

namespace {

using namespace crypto_vectors;

// AES is tested on two levels: the block and CFB functions that work from a key schedule, and the
// AesCipher object, which adds modes, a stored IV and padding. Expected values come from the
// published tables, or from a second route to the same result, such as pieces against one call or
// a wrapped offset against its reduced form. Where padding itself is under test, the core
// functions build the blocks that the object is compared with. Data travels in std::string, which
// may hold zero bytes.
const unsigned char* bytes(const std::string& s)
{
    // The pointer is borrowed from the string and lasts only as long as it does. A temporary
    // argument such as fromHex(...) lives until the end of the full expression, which is long
    // enough for one call.
    return reinterpret_cast<const unsigned char*>(s.data());
}

// Reads exactly 16 bytes, so the argument must point to a whole block; the explicit length keeps
// zero bytes.
std::string block(const unsigned char* b)
{
    return std::string(reinterpret_cast<const char*>(b), 16);
}

TEST(AesCore, Fips197AppendixC)
{
    for (const BlockCase& c : kFips197AppendixC) {
        const std::string key = fromHex(c.key);
        const int bits = static_cast<int>(key.size() * 8);
        AesKeySchedule forward;
        aes_key_schedule_encrypt(&forward, bytes(key), bits);
        // Deciphering needs a schedule of its own, because the equivalent inverse cipher uses the
        // round keys in reverse order and in transformed form.
        AesKeySchedule inverse;
        aes_key_schedule_decrypt(&inverse, bytes(key), bits);
        // Gives 10, 12 and 14 rounds for 128, 192 and 256 bits.
        EXPECT_EQ(bits / 32 + 6, forward.m_nRounds);

        unsigned char out[16];
        aes_process_block(&forward, kAesEncrypt, bytes(fromHex(c.plain)), out);
        EXPECT_EQ(c.cipher, toHex(block(out))) << bits << "-bit key";
        // In place, through the equivalent inverse cipher.
        aes_process_block(&inverse, kAesDecrypt, out, out);
        EXPECT_EQ(c.plain, toHex(block(out))) << bits << "-bit key";
    }
}

TEST(AesCore, OtherKeySizesLeaveTheScheduleUntouched)
{
    const unsigned char key[32] = {};
    for (int bits : {0, 64, 127, 160, 512}) {
        AesKeySchedule schedule;
        // No valid key size gives -7 rounds, so a write to this field by either function would
        // show.
        schedule.m_nRounds = -7;
        aes_key_schedule_encrypt(&schedule, key, bits);
        aes_key_schedule_decrypt(&schedule, key, bits);
        EXPECT_EQ(-7, schedule.m_nRounds) << bits;
    }
}

// Each call starts from the object's IV; the padding block follows the
// published ciphertext; deciphering gives the plaintext back.
TEST(AesCipher, Sp80038aExamplesPlusOnePaddingBlock)
{
    const std::string plain = fromHex(kSp80038aPlain);
    const std::string iv = fromHex(kSp80038aIv);
    for (const ModeCase& c : kSp80038a) {
        const std::string key = fromHex(c.key);
        const AesCipher aes(static_cast<int>(key.size()), bytes(key), bytes(iv));
        // The second pass would differ from the table in CBC and CFB if the first had altered the
        // stored IV.
        for (int call = 0; call < 2; ++call) {
            int offset = 0;
            const std::string cipher = aes.encrypt(bytes(plain), 64, c.mode, &offset);
            EXPECT_EQ(std::string(c.cipher) + c.paddingBlock, toHex(cipher)) << c.name;
            EXPECT_EQ(0, offset) << c.name;
            // The 80 bytes are 64 of data and 16 of padding. The last deciphered byte is 0x10, so
            // 16 bytes are dropped.
            EXPECT_EQ(plain, aes.decrypt(bytes(cipher), 80, c.mode, &offset)) << c.name;
        }
    }
}

std::string sampleBytes(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i) {
        // The step 37 is odd, so values do not repeat within 256 bytes, and adding n makes samples
        // of different lengths differ. For n = 5 the bytes are 5, 42, 79, 116, 153.
        s += static_cast<char>((i * 37 + n) & 0xff);   // zero bytes included
    }
    return s;
}

TEST(AesCipher, RoundTripsEveryLengthModeAndKeySize)
{
    const std::string key = fromHex(kSp80038aKey256);
    const std::string iv = fromHex(kSp80038aIv);
    for (int keyLength : {16, 24, 32}) {
        // All three sizes take the same 32-byte string, so the 16- and 24-byte keys are its
        // leading bytes.
        const AesCipher aes(keyLength, bytes(key), bytes(iv));
        for (int mode : {Cbc, Ecb, Cfb128}) {
            for (int n = 0; n <= 70; ++n) {
                const std::string plain = sampleBytes(n);
                int offset = 0;
                const std::string cipher = aes.encrypt(bytes(plain), n, mode, &offset);
                // Padding always adds 1 to 16 bytes: n = 17 gives 32, and n = 16 also gives 32, a
                // whole extra block.
                ASSERT_EQ(static_cast<size_t>(n + 16 - n % 16), cipher.size())
                    << "key " << keyLength << " mode " << mode << " length " << n;
                // CFB deciphering has to start from the same offset as enciphering did.
                offset = 0;
                EXPECT_EQ(plain, aes.decrypt(bytes(cipher), static_cast<int>(cipher.size()), mode,
                                             &offset))
                    << "key " << keyLength << " mode " << mode << " length " << n;
            }
        }
    }
}

// The keystream offset of a message cut into pieces carries over, through
// the byte, the block and the tail paths alike.
TEST(AesCore, Cfb128InPiecesEqualsOneCall)
{
    const std::string key = fromHex(kSp80038aKey128);
    AesKeySchedule schedule;
    aes_key_schedule_encrypt(&schedule, bytes(key), 128);
    const std::string plain = sampleBytes(100);
    // Both directions use the encrypting schedule, because CFB only ever enciphers the register
    // and XORs the result with the data.
    for (int direction : {kAesEncrypt, kAesDecrypt}) {
        std::string whole(plain.size(), '\0');
        unsigned char iv[16] = {};
        int offset = 0;
        aes_process_cfb128(&schedule, direction, 100, &offset, iv, bytes(plain),
                           reinterpret_cast<unsigned char*>(&whole[0]));
        // 100 is 6 * 16 + 4, so the next byte would use position 4 of the register.
        EXPECT_EQ(4, offset);

        std::string pieces(plain.size(), '\0');
        // The function changes the register in place, so this run needs a fresh copy of the same
        // zero IV.
        unsigned char iv2[16] = {};
        offset = 0;
        int at = 0;
        // The pieces add up to 100 and leave the offset at 5, 5, 0, 1, 2 and 4. So the 16-byte
        // piece starts in the middle of a block, and the 33-byte piece starts on a boundary and
        // covers two blocks and one byte.
        for (int piece : {5, 16, 11, 33, 1, 34}) {
            aes_process_cfb128(&schedule, direction, piece, &offset, iv2, bytes(plain) + at,
                               reinterpret_cast<unsigned char*>(&pieces[at]));
            at += piece;
        }
        EXPECT_EQ(toHex(whole), toHex(pieces)) << "direction " << direction;
        // The registers must agree too, since they feed any call that continues the stream.
        EXPECT_EQ(block(iv), block(iv2));
    }
}

// An offset outside 0..15 counts modulo 16, so nothing indexes outside the
// register; the offset written back is in 0..15.
TEST(AesCipher, Cfb128OffsetOutsideTheRegisterWrapsModulo16)
{
    struct Case {
        int offset;
        int same;
    } cases[] = {{16, 0}, {17, 1}, {-1, 15}, {-16, 0}, {INT_MAX, 15}, {INT_MIN, 0}};
    const std::string key = fromHex(kSp80038aKey128);
    const std::string iv = fromHex(kSp80038aIv);
    const AesCipher aes(16, bytes(key), bytes(iv));
    const std::string plain = sampleBytes(21);
    for (const Case& c : cases) {
        int offset = c.offset;
        const std::string cipher = aes.encrypt(bytes(plain), 21, Cfb128, &offset);
        // The 21 bytes are padded to 32, two whole blocks, so the offset ends where it began, but
        // in its reduced form.
        EXPECT_EQ(c.same, offset) << c.offset;
        int reference = c.same;
        EXPECT_EQ(toHex(aes.encrypt(bytes(plain), 21, Cfb128, &reference)), toHex(cipher))
            << c.offset;
        // Enciphering replaced the offset with its reduced value, so the raw one is put back to
        // test deciphering with it as well.
        offset = c.offset;
        EXPECT_EQ(plain, aes.decrypt(bytes(cipher), 32, Cfb128, &offset)) << c.offset;
    }
}

// The last deciphered byte p drops p bytes when 1..16, nothing otherwise.
TEST(AesCipher, DecryptStripsWhatTheLastByteSays)
{
    struct Case {
        unsigned char last;
        size_t length;
    } cases[] = {{0, 32}, {1, 31}, {15, 17}, {16, 16}, {17, 32}, {0xff, 32}};
    const std::string key = fromHex(kSp80038aKey128);
    AesKeySchedule schedule;
    aes_key_schedule_encrypt(&schedule, bytes(key), 128);
    const AesCipher aes(16, bytes(key), bytes(key));
    for (const Case& c : cases) {
        // The bytes before the last stay 'x' and do not match any padding, which shows that the
        // last byte alone decides: a 15 drops 15 bytes although the 14 before it are not 15.
        std::string plain(32, 'x');
        plain[31] = static_cast<char>(c.last);
        std::string cipher(32, '\0');
        // The blocks are enciphered with the core function because AesCipher::encrypt would append
        // padding of its own and hide the chosen last byte.
        for (int at = 0; at < 32; at += 16) {
            aes_process_block(&schedule, kAesEncrypt, bytes(plain) + at,
                              reinterpret_cast<unsigned char*>(&cipher[at]));
        }
        const std::string got = aes.decrypt(bytes(cipher), 32, Ecb, nullptr);
        EXPECT_EQ(plain.substr(0, c.length), got) << "last byte " << int(c.last);
    }
}

TEST(AesCipher, WhatCannotBeProcessedGivesEmpty)
{
    const std::string key = fromHex(kSp80038aKey128);
    const std::string data = sampleBytes(48);
    const AesCipher aes(16, bytes(key), bytes(key));
    // 20 is not an AES key length, and such an object gives an empty result in both directions.
    const AesCipher noKey(20, bytes(key), bytes(key));
    int offset = 0;
    struct Case {
        const AesCipher* cipher;
        int length;
        int mode;
        int* offset;
        bool decrypt;
        const char* why;
    } cases[] = {
        {&aes, 0, Cbc, &offset, true, "nothing to decipher"},
        {&aes, 15, Cbc, &offset, true, "not whole blocks"},
        {&aes, 17, Cfb128, &offset, true, "not whole blocks"},
        {&noKey, 16, Cbc, &offset, false, "no key"},
        {&noKey, 16, Cbc, &offset, true, "no key"},
        {&aes, 16, 3, &offset, false, "unknown mode"},
        {&aes, 16, -1, &offset, true, "unknown mode"},
        {&aes, 16, Cfb128, nullptr, false, "CFB without an offset"},
        {&aes, -16, Ecb, &offset, false, "negative length"},
    };
    for (const Case& c : cases) {
        const std::string got =
            c.decrypt ? c.cipher->decrypt(bytes(data), c.length, c.mode, c.offset)
                      : c.cipher->encrypt(bytes(data), c.length, c.mode, c.offset);
        // An empty string is also what deciphering a lone padding block gives, so a caller cannot
        // tell these failures from an empty message by the result alone.
        EXPECT_EQ("", got) << c.why;
    }
    // CBC and ECB never touch the offset.
    EXPECT_EQ(32u, aes.encrypt(bytes(data), 16, Cbc, nullptr).size());
    EXPECT_EQ(32u, aes.encrypt(bytes(data), 16, Ecb, nullptr).size());
}

TEST(AesCipher, EmptyInputEnciphersToOnePaddingBlock)
{
    const std::string key = fromHex(kSp80038aKey128);
    AesKeySchedule schedule;
    aes_key_schedule_encrypt(&schedule, bytes(key), 128);
    const std::string pad(16, '\x10');
    unsigned char expected[16];
    aes_process_block(&schedule, kAesEncrypt, bytes(pad), expected);
    const AesCipher aes(16, bytes(key), bytes(key));
    // The length is 0, so the pad string only supplies a valid pointer here; the sixteen 0x10
    // bytes must come from the cipher's own padding.
    EXPECT_EQ(toHex(block(expected)), toHex(aes.encrypt(bytes(pad), 0, Ecb, nullptr)));
}

}  // namespace

// The MD5 object and the AES cipher object against crypto_reference.h on
// every length from 0 to 4096 and a few messages of several MiB.
#include <gtest/gtest.h>

#include <string>

#include "encode/aes_cipher.h"
#include "encode/md5.h"
#include "encode/md5_str.h"
#include "encode_codecs/codec_reference.h"
#include "encode_crypto/crypto_reference.h"

namespace {

using reference::Random;

const size_t kLarge[] = {(3u << 20) + 7, (5u << 20) + 64};

TEST(CryptoReference, Md5MatchesAtOnceAndInPieces)
{
    Random random(21);
    for (size_t size = 0; size <= 4096; ++size) {
        const std::string message = random.bytes(size, false);
        const std::string expected = reference::md5(message);
        ASSERT_EQ(expected, encode_md5_str(message)) << size;
        ASSERT_EQ(expected, encode_md5_buf(message.data(), message.size())) << size;
        MD5 pieces;
        for (size_t at = 0; at < size;) {
            const size_t piece = std::min<size_t>(size - at, random.next() % 150);
            pieces.update(message.data() + at, piece);
            at += piece;
        }
        ASSERT_EQ(expected, pieces.toString()) << size;
    }
    for (size_t size : kLarge) {
        const std::string message = random.bytes(size, false);
        EXPECT_EQ(reference::md5(message), encode_md5_buf(message.data(), message.size())) << size;
    }
}

// Every key size and mode, both directions, with the cipher's own strings
// and straight into a buffer (in place too); the CFB offset after a call is
// the reference's.
TEST(CryptoReference, AesCipherMatches)
{
    Random random(22);
    const unsigned char iv[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 255, 254, 253, 252, 251, 250};
    for (int keyLength : {16, 24, 32}) {
        const std::string key = random.bytes(static_cast<size_t>(keyLength), false);
        const AesCipher aes(keyLength, reference::bytesOf(key), iv);
        for (int mode : {0, 1, 2}) {
            auto check = [&](const std::string& data) {
                const int length = static_cast<int>(data.size());
                const int start = static_cast<int>(random.next() % 20) - 2;
                int expectedOffset = start;
                const std::string cipher =
                    reference::aesEncrypt(key, iv, data, mode, &expectedOffset);
                int offset = start;
                ASSERT_EQ(cipher, aes.encrypt(reference::bytesOf(data), length, mode, &offset))
                    << mode;
                ASSERT_EQ(mode == 2 ? expectedOffset : start, offset);
                std::string inPlace = data + std::string(16, '\0');
                unsigned char* p = reinterpret_cast<unsigned char*>(&inPlace[0]);
                offset = start;
                ASSERT_EQ(cipher.size(), aes.encryptInto(p, length, mode, &offset, p));
                ASSERT_EQ(cipher, inPlace.substr(0, cipher.size()));

                // Its own ciphertext, and a random one (any last byte).
                for (const std::string& in : {cipher, random.bytes(data.size(), false)}) {
                    int decryptOffset = start;
                    const std::string plain =
                        reference::aesDecrypt(key, iv, in, mode, &decryptOffset);
                    offset = start;
                    ASSERT_EQ(plain, aes.decrypt(reference::bytesOf(in),
                                                 static_cast<int>(in.size()), mode, &offset))
                        << mode << ", " << in.size() << " bytes";
                    ASSERT_EQ(mode == 2 ? decryptOffset : start, offset);
                    std::string marked = in + "#";
                    unsigned char* q = reinterpret_cast<unsigned char*>(&marked[0]);
                    offset = start;
                    ASSERT_EQ(plain.size(),
                              aes.decryptInto(q, static_cast<int>(in.size()), mode, &offset, q));
                    ASSERT_EQ(plain, marked.substr(0, plain.size()));
                }
            };
            for (size_t size = 0; size <= 4096; ++size) {
                check(random.bytes(size, false));
            }
            for (size_t size : kLarge) {
                check(random.bytes(size, false));
            }
        }
    }
}

}  // namespace

// Published test vectors shared by the digest and cipher tests.
#ifndef ZEMBO_TESTS_CRYPTO_VECTORS_H
#define ZEMBO_TESTS_CRYPTO_VECTORS_H

#include <string>

namespace crypto_vectors {

// Known answers are kept as lower-case hex text, with converters between that text and raw bytes.
// A test decodes keys and plaintexts with fromHex, runs the code under test, and compares its
// output through toHex. Digests of longer messages are paired by length: alphabetMessage builds
// the input and alphabetDigest finds the answer. The functions are inline and the tables const, so
// several test sources can include the header without clashing definitions.
inline std::string fromHex(const std::string& hex)
{
    std::string bytes;
    // Writing i + 1 < size, not i < size - 1, keeps an empty string from wrapping the unsigned
    // size. An odd last digit is dropped: "abc" gives the single byte 0xAB.
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        // std::stoi throws when a pair does not start with a number, but it stops quietly at a bad
        // second digit, so "4g" would give 4.
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    }
    return bytes;
}

inline std::string toHex(const std::string& bytes)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    // The loop variable is unsigned so that bytes above 0x7F give valid indexes: 0xE9 splits into
    // 14 and 9, written "e9". A signed char could give a negative index.
    for (unsigned char c : bytes) {
        hex += kDigits[c >> 4];
        hex += kDigits[c & 15];
    }
    return hex;
}

// RFC 1321, appendix A.5.
struct DigestCase {
    const char* message;
    const char* digest;
};
// The last two messages have 62 and 80 bytes. With the 0x80 marker and the 8-byte count they need
// 71 and 89 bytes, so each takes two 64-byte blocks; the shorter ones fit in one.
const DigestCase kRfc1321Suite[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e"},
    {"a", "0cc175b9c0f1b6a831c399e269772661"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72"},
    {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
    {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
    {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
     "d174ab98d277d9f5a5611c2c9f419d9f"},
    {"1234567890123456789012345678901234567890123456789012345678901234567890"
     "1234567890",
     "57edf4a22be3c955ac49da2e2107b67a"},
};

// The message "abc...zabc..." of n bytes and its digest (by an independent
// MD5 implementation).
inline std::string alphabetMessage(size_t n)
{
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        // The letters start again after 'z', so byte 26 is 'a'. A shorter message is always a
        // prefix of a longer one.
        text += static_cast<char>('a' + i % 26);
    }
    return text;
}
struct LengthCase {
    size_t length;
    const char* digest;
    const char* why;
};
// MD5 appends one marker byte and an 8-byte count: 55 + 9 = 64 just fills a block, while 56 + 9 =
// 65 spills into a second. A new length needs the digest of alphabetMessage for exactly that many
// bytes.
const LengthCase kAlphabetDigests[] = {
    {55, "0d7ae056b2f015cd7dc67494efd658f1", "padding and count fit the block"},
    {56, "31fcfb5165169eb55898e7e4cf34d19a", "count needs a second block"},
    {63, "1b30c0670c15e7da3c2ba7bce77ebe99", "one byte short of a block"},
    {64, "a2eaf6295c32adc403865fd96a2f182b", "one whole block"},
    {65, "eba2cce0ca8df47e62414a736b3105a2", "one byte past a block"},
    {1024, "930053e6d45c93ff2666c98bcd9610a1", "one whole file read"},
    {2048, "c7fdfddb5e39978f712f53f6dfec5ad3", "two whole file reads"},
};
inline std::string alphabetDigest(size_t n)
{
    for (const LengthCase& c : kAlphabetDigests) {
        if (c.length == n) {
            return c.digest;
        }
    }
    // A length missing from the table gives an empty string, which cannot equal a 32-digit digest,
    // so a comparison fails instead of passing by accident.
    return std::string();
}

// FIPS-197, appendix C: the plaintext 00112233..ff under the keys 000102...
struct BlockCase {
    // The key size is not stored; it follows from the text, where 32, 48 or 64 hex digits mean 16,
    // 24 or 32 bytes.
    const char* key;
    const char* plain;
    const char* cipher;
};
const BlockCase kFips197AppendixC[] = {
    {"000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a"},
    {"000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191"},
    {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089"},
};

// NIST SP 800-38A, appendix F (ECB, CBC, CFB128 for the three key sizes):
// four plaintext blocks, the published ciphertext, then the encipherment of
// one padding block of 16 bytes of 0x10 continuing the same chain (made with
// OpenSSL's enc; for CFB, of the padded plaintext).
const char kSp80038aPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kSp80038aIv[] = "000102030405060708090a0b0c0d0e0f";
const char kSp80038aKey128[] = "2b7e151628aed2a6abf7158809cf4f3c";
const char kSp80038aKey192[] = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
const char kSp80038aKey256[] =
    "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";

struct ModeCase {
    const char* name;
    int mode;   // 0 CBC, 1 ECB, 2 CFB-128
    const char* key;
    const char* cipher;
    // Kept apart from cipher because the published text covers only the 64 plaintext bytes. Tests
    // join the two for the full 80 bytes, since a plaintext of whole blocks still gains a block of
    // padding.
    const char* paddingBlock;
};
// The ECB-AES128 entry has to stay first: the export tests take it by index 0 and rely on the zero
// byte at position 42 of its ciphertext.
const ModeCase kSp80038a[] = {
    {"ECB-AES128", 1, kSp80038aKey128,
     "3ad77bb40d7a3660a89ecaf32466ef97f5d3d58503b9699de785895a96fdbaaf"
     "43b1cd7f598ece23881b00e3ed0306887b0c785e27e8ad3f8223207104725dd4",
     "a254be88e037ddd9d79fb6411c3f9df8"},
    {"ECB-AES192", 1, kSp80038aKey192,
     "bd334f1d6e45f25ff712a214571fa5cc974104846d0ad3ad7734ecb3ecee4eef"
     "ef7afd2270e2e60adce0ba2face6444e9a4b41ba738d6c72fb16691603c18e0e",
     "daa0af074bd8083c8a32d4fc563c55cc"},
    {"ECB-AES256", 1, kSp80038aKey256,
     "f3eed1bdb5d2a03c064b5a7e3db181f8591ccb10d410ed26dc5ba74a31362870"
     "b6ed21b99ca6f4f9f153e7b1beafed1d23304b7a39f9f3ff067d8d8f9e24ecc7",
     "4c45dfb3b3b484ec35b0512dc8c1c4d6"},
    {"CBC-AES128", 0, kSp80038aKey128,
     "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
     "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7",
     "8cb82807230e1321d3fae00d18cc2012"},
    {"CBC-AES192", 0, kSp80038aKey192,
     "4f021db243bc633d7178183a9fa071e8b4d9ada9ad7dedf4e5e738763f69145a"
     "571b242012fb7ae07fa9baac3df102e008b0e27988598881d920a9e64f5615cd",
     "612ccd79224b350935d45dd6a98f8176"},
    {"CBC-AES256", 0, kSp80038aKey256,
     "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
     "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b",
     "3f461796d6b0d6b2e0c2a72b4d80e644"},
    {"CFB128-AES128", 2, kSp80038aKey128,
     "3b3fd92eb72dad20333449f8e83cfb4ac8a64537a0b3a93fcde3cdad9f1ce58b"
     "26751f67a3cbb140b1808cf187a4f4dfc04b05357c5d1c0eeac4c66f9ff7f2e6",
     "b78421cc706f97c812b4899aff04b20f"},
    {"CFB128-AES192", 2, kSp80038aKey192,
     "cdc80d6fddf18cab34c25909c99a417467ce7f7f81173621961a2b70171d3d7a"
     "2e1e8a1dd59b88b1c8e60fed1efac4c9c05f9f9ca9834fa042ae8fba584b09ff",
     "fde4b4436b3899407a17c695a9e72e29"},
    {"CFB128-AES256", 2, kSp80038aKey256,
     "dc7e84bfda79164b7ecd8486985d386039ffed143b28b1c832113c6331e5407b"
     "df10132415e54b92a13ed0a8267ae2f975a385741ab9cef82031623d55b1e471",
     "6366a747b1efa01c6db823b5e9c3da3f"},
};

}  // namespace crypto_vectors

#endif  // ZEMBO_TESTS_CRYPTO_VECTORS_H

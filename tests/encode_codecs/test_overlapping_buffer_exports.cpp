// The text exports through the DLL with a buffer that shares memory with
// their input, starting a little after it or a little before it: each gives
// what it gives with a buffer of its own.
#include <gtest/gtest.h>

#include <string>

#include "ZemboUtilityLib.h"
#include "encode_codecs/buffer_call.h"
#include "encode_codecs/codec_reference.h"

namespace {

using reference::Random;

typedef int (*NarrowText)(const char*, char*, unsigned int, unsigned int*);
typedef int (*WideText)(const wchar_t*, wchar_t*, unsigned int, unsigned int*);

// Inputs that each codec reads whole: any bytes for the encoders, valid
// encodings (cut anywhere) for the decoders.
std::string anyBytes(Random& r, size_t n)
{
    return r.bytes(n, true);
}
std::string hexText(Random& r, size_t n)
{
    return r.from("0123456789abcdefABCDEF", n);
}
std::string base64Text(Random& r, size_t n)
{
    return reference::encodeBase64(r.bytes(n, false)).substr(0, n);
}
std::string urlText(Random& r, size_t n)
{
    return reference::encodeForm(r.bytes(n, true)).substr(0, n);
}

const unsigned char kKey[24] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8,
                                9, 7, 9, 3, 2, 3, 8, 4, 6, 2, 6, 4};
const unsigned char kIv[16] = {2, 7, 1, 8, 2, 8, 1, 8, 2, 8, 4, 5, 9, 0, 4, 5};

typedef int (*AesExport)(int, const unsigned char*, const unsigned char*, const char*, int, int*,
                         char*, unsigned int, unsigned int*);

// An AES export in `mode` with a 24-byte key, the CFB offset at 5 for each
// call.
TextExport<char> aes(AesExport fn, int mode)
{
    return [fn, mode](const char* in, char* buffer, unsigned int capacity, unsigned int* length) {
        int offset = 5;
        return fn(24, kKey, kIv, in, mode, &offset, buffer, capacity, length);
    };
}

struct NarrowCase {
    const char* name;
    TextExport<char> fn;
    std::string (*input)(Random&, size_t);
};

const size_t kLengths[] = {0,  1,  2,  3,  4,  5,  7,  8,   9,   15,
                           16, 17, 31, 32, 33, 57, 64, 100, 255, 1000};

// The failures this test has recorded so far: each export stops at its
// first failing input, and the others still run.
int failures()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

TEST(OverlappingBufferExports, NarrowGiveWhatASeparateBufferGets)
{
    const NarrowCase cases[] = {
        {"binary_to_hex lower",
         [](const char* i, char* b, unsigned int c, unsigned int* l) {
             return ZH_ENCODE::binary_to_hex(i, b, c, l, false);
         },
         &anyBytes},
        {"binary_to_hex upper",
         [](const char* i, char* b, unsigned int c, unsigned int* l) {
             return ZH_ENCODE::binary_to_hex(i, b, c, l, true);
         },
         &anyBytes},
        {"hex_to_binary", &ZH_ENCODE::hex_to_binary, &hexText},
        {"encode_base64", &ZH_ENCODE::encode_base64, &anyBytes},
        {"decode_base64", &ZH_ENCODE::decode_base64, &base64Text},
        {"encode_url", static_cast<NarrowText>(&ZH_ENCODE::encode_url), &anyBytes},
        {"encode_form", static_cast<NarrowText>(&ZH_ENCODE::encode_form), &anyBytes},
        {"decode_url", &ZH_ENCODE::decode_url, &urlText},
        {"encode_md5", static_cast<NarrowText>(&ZH_ENCODE::encode_md5), &anyBytes},
        {"encode_aes CBC", aes(&ZH_ENCODE::encode_aes, 0), &anyBytes},
        {"encode_aes ECB", aes(&ZH_ENCODE::encode_aes, 1), &anyBytes},
        {"encode_aes CFB", aes(&ZH_ENCODE::encode_aes, 2), &anyBytes},
        {"decode_aes CBC", aes(&ZH_ENCODE::decode_aes, 0), &anyBytes},
        {"decode_aes ECB", aes(&ZH_ENCODE::decode_aes, 1), &anyBytes},
        {"decode_aes CFB", aes(&ZH_ENCODE::decode_aes, 2), &anyBytes},
    };
    Random random(51);
    for (const NarrowCase& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = failures();
        for (size_t n : kLengths) {
            expectOverlapsLikeSeparate(c.fn, c.input(random, n));
            if (failures() != before) {
                break;
            }
        }
    }
}

TEST(OverlappingBufferExports, WideGiveWhatASeparateBufferGets)
{
    const struct {
        const char* name;
        TextExport<wchar_t> fn;
    } cases[] = {
        {"encode_url", static_cast<WideText>(&ZH_ENCODE::encode_url)},
        {"encode_form", static_cast<WideText>(&ZH_ENCODE::encode_form)},
        {"encode_md5", static_cast<WideText>(&ZH_ENCODE::encode_md5)},
    };
    const wchar_t units[] = {L'a', L'Z', L'0', L' ', L'~', L'*', 0x00E9, 0x20AC, 0xD83D, 0xDE00};
    Random random(52);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int before = failures();
        for (size_t n : kLengths) {
            std::wstring text(n, L'a');
            for (wchar_t& u : text) {
                u = units[random.next() % (sizeof units / sizeof units[0])];
            }
            expectOverlapsLikeSeparate(c.fn, text);
            if (failures() != before) {
                break;
            }
        }
    }
}

}  // namespace

// The codec exports through the DLL against the first, character-at-a-time
// codecs (codec_reference.h), under every shape of the buffer protocol: a
// roomy buffer, one of exactly the length plus one, one unit too small, and
// the input's own storage as the buffer.
#include <gtest/gtest.h>

#include "external/util/win32.h"

#include <algorithm>
#include <string>

#include "ZemboUtilityLib.h"
#include "encode_codecs/buffer_call.h"
#include "encode_codecs/codec_reference.h"

namespace {

using reference::Random;

const size_t kLongest = 4096;

// Every length 0..4096 and two of several MiB, from `make`.
template <class Make, class Check>
void everyLength(uint32_t seed, Make make, Check check)
{
    Random random(seed);
    for (size_t size = 0; size <= kLongest; ++size) {
        check(make(random, size));
    }
    for (size_t size : {(3u << 20) + 1, (4u << 20) + 2}) {
        check(make(random, size));
    }
}

// The mixes of codec_reference.h without their zero byte: an export's input
// ends at its first one.
std::string zeroFree(std::string mix)
{
    mix.erase(std::remove(mix.begin(), mix.end(), '\0'), mix.end());
    return mix;
}

TEST(CodecExportsReference, Base64)
{
    const TextExport<char> encode = &ZH_ENCODE::encode_base64;
    const TextExport<char> decode = &ZH_ENCODE::decode_base64;
    everyLength(
        11, [](Random& r, size_t n) { return r.bytes(n, true); },
        [&](const std::string& in) {
            expectAllShapes(encode, in, reference::encodeBase64(in));
            expectAllShapes(decode, reference::encodeBase64(in), in);
        });
    const std::string mix = zeroFree(reference::base64Mix());
    everyLength(
        12, [&mix](Random& r, size_t n) { return r.from(mix, n); },
        [&](const std::string& in) { expectAllShapes(decode, in, reference::decodeBase64(in)); });
}

TEST(CodecExportsReference, Hex)
{
    const TextExport<char> lower = [](const char* i, char* b, unsigned int c, unsigned int* l) {
        return ZH_ENCODE::binary_to_hex(i, b, c, l, false);
    };
    const TextExport<char> upper = [](const char* i, char* b, unsigned int c, unsigned int* l) {
        return ZH_ENCODE::binary_to_hex(i, b, c, l, true);
    };
    const TextExport<char> decode = &ZH_ENCODE::hex_to_binary;
    everyLength(
        13, [](Random& r, size_t n) { return r.bytes(n, true); },
        [&](const std::string& in) {
            expectAllShapes(lower, in, reference::binaryToHex(in, false));
            expectAllShapes(upper, in, reference::binaryToHex(in, true));
        });
    const std::string mix = zeroFree(reference::hexMix());
    everyLength(
        14, [&mix](Random& r, size_t n) { return r.from(mix, n); },
        [&](const std::string& in) { expectAllShapes(decode, in, reference::hexToBinary(in)); });
    // Whole hex texts of every length, odd ones included; zero bytes in the
    // result are copied with the rest.
    everyLength(
        15,
        [](Random& r, size_t n) {
            return reference::binaryToHex(r.bytes(n / 2 + 1, false), n % 3 == 0).substr(0, n);
        },
        [&](const std::string& in) { expectAllShapes(decode, in, reference::hexToBinary(in)); });
}

TEST(CodecExportsReference, UrlNarrow)
{
    const TextExport<char> url =
        static_cast<int (*)(const char*, char*, unsigned int, unsigned int*)>(
            &ZH_ENCODE::encode_url);
    const TextExport<char> form =
        static_cast<int (*)(const char*, char*, unsigned int, unsigned int*)>(
            &ZH_ENCODE::encode_form);
    const TextExport<char> decode = &ZH_ENCODE::decode_url;
    const std::string mix = zeroFree(reference::urlMix());
    everyLength(
        16, [&mix](Random& r, size_t n) { return n % 2 == 0 ? r.from(mix, n) : r.bytes(n, true); },
        [&](const std::string& in) {
            expectAllShapes(url, in, reference::encodeUrl(in));
            expectAllShapes(form, in, reference::encodeForm(in));
            expectAllShapes(decode, in, reference::decodeUrl(in));
        });
}

std::string toUtf8(const std::wstring& text)
{
    if (text.empty()) {
        return std::string();
    }
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &utf8[0], size,
                        nullptr, nullptr);
    return utf8;
}

std::wstring widenAscii(const std::string& ascii)
{
    return std::wstring(ascii.begin(), ascii.end());
}

// Wide text of ASCII, Latin, CJK, surrogate pairs and lone surrogates.
std::wstring wideText(Random& random, size_t size)
{
    const wchar_t units[] = {L'a',   L'Z',   L'0',   L' ',   L'~',   L'-',   L'*',   L'+',
                             0x00E9, 0x20AC, 0x4E2D, 0xD83D, 0xDE00, 0xD800, 0xFFFD, 0x007F};
    return random.from(std::wstring(units, sizeof units / sizeof units[0]), size);
}

TEST(CodecExportsReference, UrlWide)
{
    const TextExport<wchar_t> url =
        static_cast<int (*)(const wchar_t*, wchar_t*, unsigned int, unsigned int*)>(
            &ZH_ENCODE::encode_url);
    const TextExport<wchar_t> form =
        static_cast<int (*)(const wchar_t*, wchar_t*, unsigned int, unsigned int*)>(
            &ZH_ENCODE::encode_form);
    Random random(17);
    for (size_t size = 0; size <= kLongest; size += 1 + size / 64) {
        const std::wstring in = wideText(random, size);
        const std::string utf8 = toUtf8(in);
        expectAllShapes(url, in, widenAscii(reference::encodeUrl(utf8)));
        expectAllShapes(form, in, widenAscii(reference::encodeForm(utf8)));
    }
    const std::wstring large = wideText(random, 1u << 20);
    expectAllShapes(url, large, widenAscii(reference::encodeUrl(toUtf8(large))));
}

}  // namespace

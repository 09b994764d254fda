// Every ZH_ENCODE export that reads a zero-terminated text, through the DLL,
// on texts whose terminator is the last unit before a page that cannot be
// read: each call must give what it gives for the same text in ordinary
// memory, and read nothing past the terminator.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ZemboUtilityLib.h"
#include "encode_codecs/buffer_call.h"
#include "encode_codecs/codec_reference.h"
#include "encode_codecs/guarded_page.h"

namespace {

using reference::Random;

// A call's code, length and result units as one comparable string.
template <class Char>
std::string describe(const BufferCall<Char>& call)
{
    return std::to_string(call.code) + " " + std::to_string(call.length) + " " +
           std::string(reinterpret_cast<const char*>(call.result.data()),
                       call.result.size() * sizeof(Char)) +
           (call.terminated ? "" : " unterminated");
}

// An export of the buffer protocol on a text of `In`, into units of `Out`.
template <class In, class Out>
std::function<std::string(const In*)> buffered(
    std::function<int(const In*, Out*, unsigned int, unsigned int*)> fn)
{
    return [fn](const In* text) {
        return describe(callWithBuffer<Out>(
            [&](Out* buffer, unsigned int capacity, unsigned int* length) {
                return fn(text, buffer, capacity, length);
            }));
    };
}

template <class Char>
struct TextExportCase {
    const char* name;
    std::function<std::string(const Char*)> run;
};

typedef int (*NarrowText)(const char*, char*, unsigned int, unsigned int*);
typedef int (*WideText)(const wchar_t*, wchar_t*, unsigned int, unsigned int*);

const unsigned char kKey[32] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32};
const unsigned char kIv[16] = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};

typedef int (*AesExport)(int, const unsigned char*, const unsigned char*, const char*, int, int*,
                         char*, unsigned int, unsigned int*);

// An AES export in `mode` with a 16-byte key, its CFB offset starting at 3
// and part of the result.
std::function<std::string(const char*)> aes(AesExport fn, int mode)
{
    return [fn, mode](const char* text) {
        int offset = 3;
        const std::string result = buffered<char, char>(
            [&](const char* in, char* buffer, unsigned int capacity, unsigned int* length) {
                return fn(16, kKey, kIv, in, mode, &offset, buffer, capacity, length);
            })(text);
        return result + " offset " + std::to_string(offset);
    };
}

std::vector<TextExportCase<char>> narrowCases()
{
    return {
        {"ansi_to_unicode",
         buffered<char, wchar_t>([](const char* i, wchar_t* b, unsigned int c, unsigned int* l) {
             return ZH_ENCODE::ansi_to_unicode(i, b, c, l, 0);
         })},
        {"utf8_to_unicode", buffered<char, wchar_t>(&ZH_ENCODE::utf8_to_unicode)},
        {"latin_to_unicode", buffered<char, wchar_t>(&ZH_ENCODE::latin_to_unicode)},
        {"binary_to_hex",
         buffered<char, char>([](const char* i, char* b, unsigned int c, unsigned int* l) {
             return ZH_ENCODE::binary_to_hex(i, b, c, l, true);
         })},
        {"hex_to_binary", buffered<char, char>(&ZH_ENCODE::hex_to_binary)},
        {"encode_base64", buffered<char, char>(&ZH_ENCODE::encode_base64)},
        {"decode_base64", buffered<char, char>(&ZH_ENCODE::decode_base64)},
        {"encode_url", buffered<char, char>(static_cast<NarrowText>(&ZH_ENCODE::encode_url))},
        {"encode_form", buffered<char, char>(static_cast<NarrowText>(&ZH_ENCODE::encode_form))},
        {"decode_url", buffered<char, char>(&ZH_ENCODE::decode_url)},
        {"encode_md5", buffered<char, char>(static_cast<NarrowText>(&ZH_ENCODE::encode_md5))},
        {"encode_file_md5",
         buffered<char, char>(static_cast<NarrowText>(&ZH_ENCODE::encode_file_md5))},
        {"encode_aes CBC", aes(&ZH_ENCODE::encode_aes, 0)},
        {"encode_aes ECB", aes(&ZH_ENCODE::encode_aes, 1)},
        {"encode_aes CFB", aes(&ZH_ENCODE::encode_aes, 2)},
        {"decode_aes CBC", aes(&ZH_ENCODE::decode_aes, 0)},
        {"decode_aes ECB", aes(&ZH_ENCODE::decode_aes, 1)},
        {"decode_aes CFB", aes(&ZH_ENCODE::decode_aes, 2)},
    };
}

std::vector<TextExportCase<wchar_t>> wideCases()
{
    return {
        {"unicode_to_ansi",
         buffered<wchar_t, char>([](const wchar_t* i, char* b, unsigned int c, unsigned int* l) {
             return ZH_ENCODE::unicode_to_ansi(i, b, c, l, 0);
         })},
        {"unicode_to_utf8", buffered<wchar_t, char>(&ZH_ENCODE::unicode_to_utf8)},
        {"encode_url", buffered<wchar_t, wchar_t>(static_cast<WideText>(&ZH_ENCODE::encode_url))},
        {"encode_form",
         buffered<wchar_t, wchar_t>(static_cast<WideText>(&ZH_ENCODE::encode_form))},
        {"encode_md5", buffered<wchar_t, wchar_t>(static_cast<WideText>(&ZH_ENCODE::encode_md5))},
        {"encode_file_md5",
         buffered<wchar_t, wchar_t>(static_cast<WideText>(&ZH_ENCODE::encode_file_md5))},
        {"equal_no_case",
         [](const wchar_t* t) { return std::to_string(ZH_ENCODE::equal_no_case(t, t)); }},
        {"isEmailEffective",
         [](const wchar_t* t) { return std::to_string(ZH_ENCODE::isEmailEffective(t)); }},
        {"separateEmail, list",
         [](const wchar_t* t) {
             // Reused, so that each call releases the strings of the one before.
             static std::vector<wchar_t*> slots(256, nullptr);
             unsigned int needed = 0;
             const int code = ZH_ENCODE::separateEmail(t, L";", slots.data(), 256, &needed);
             std::string joined = std::to_string(code) + " " + std::to_string(needed);
             for (unsigned int i = 0; i < needed && slots[i] != nullptr; ++i) {
                 const std::wstring entry(slots[i]);
                 joined += " " + std::string(reinterpret_cast<const char*>(entry.data()),
                                             entry.size() * sizeof(wchar_t));
             }
             return joined;
         }},
        {"separateEmail, separator",
         [](const wchar_t* t) {
             wchar_t* slots[4] = {nullptr, nullptr, nullptr, nullptr};
             unsigned int needed = 0;
             const int code = ZH_ENCODE::separateEmail(L"a@b.cd;e@f.gh", t, slots, 4, &needed);
             return std::to_string(code) + " " + std::to_string(needed);
         }},
    };
}

// Letters, digits, hex and base64 text, escapes, separators and bytes above
// 0x7F, so that decoders find something to decode.
const char kNarrowMix[] = "aZ09fF+/=%%2B%41 \r\n;@.~*-_\xC3\xA9\x80\xFF";

std::wstring wideText(Random& random, size_t length)
{
    const wchar_t units[] = {L'a', L'Z', L'0', L'%',   L'@',   L'.',   L';',
                             L' ', L'~', 0x0100, 0x00E9, 0x4E2D, 0xD83D, 0xDE00};
    return random.from(std::wstring(units, sizeof units / sizeof units[0]), length);
}

// Lengths 0..200 put the terminator at every place of a 32-byte group.
TEST(TextPageEdgeExports, ReadNothingPastTheTerminator)
{
    GuardedPage page;
    ASSERT_TRUE(page.guarded());
    const std::vector<TextExportCase<char>> narrow = narrowCases();
    const std::vector<TextExportCase<wchar_t>> wide = wideCases();
    Random random(41);
    for (size_t length = 0; length <= 200; ++length) {
        for (const std::string& text :
             {random.from(kNarrowMix, length), random.bytes(length, true)}) {
            for (const TextExportCase<char>& c : narrow) {
                const std::string expected = c.run(text.c_str());
                ASSERT_EQ(expected, c.run(page.place(text))) << c.name << ", length " << length;
            }
        }
        const std::wstring text = wideText(random, length);
        for (const TextExportCase<wchar_t>& c : wide) {
            const std::string expected = c.run(text.c_str());
            ASSERT_EQ(expected, c.run(page.place(text))) << c.name << " (wide), length " << length;
        }
    }
}

}  // namespace

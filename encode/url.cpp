#include "encode/url.h"

#include <cstdint>
#include <cstring>

#include "encode/code_page.h"
#include "encode/hex.h"
#include "encode/loop_alignment.h"

namespace {

// What an encoder writes for each byte value: up to three characters, the
// first in the low byte, and their number in the top byte.
struct CodeTable {
    uint32_t code[256];

    // Letters and digits are kept; so are the bytes of `marks`; a space
    // becomes '+' when `spaceAsPlus`; everything else is escaped.
    constexpr CodeTable(const char* marks, bool spaceAsPlus) : code()
    {
        for (int c = 0; c < 256; ++c) {
            const uint32_t high = static_cast<unsigned char>(kHexDigitsUpper[c >> 4]);
            const uint32_t low = static_cast<unsigned char>(kHexDigitsUpper[c & 15]);
            code[c] = static_cast<uint32_t>('%') | (high << 8) | (low << 16) | (3u << 24);
        }
        for (int c = 'A'; c <= 'Z'; ++c) {
            code[c] = keep(c);
            code[c - 'A' + 'a'] = keep(c - 'A' + 'a');
        }
        for (int c = '0'; c <= '9'; ++c) {
            code[c] = keep(c);
        }
        for (const char* m = marks; *m != '\0'; ++m) {
            code[static_cast<unsigned char>(*m)] = keep(static_cast<unsigned char>(*m));
        }
        if (spaceAsPlus) {
            code[static_cast<unsigned char>(' ')] = keep('+');
        }
    }

    static constexpr uint32_t keep(int c) { return static_cast<uint32_t>(c) | (1u << 24); }
};

constexpr CodeTable kUrlCodes("-_.!*'(),", false);
constexpr CodeTable kFormCodes(".-_", true);

// The low four bits of hex_char_value of every character.
struct NibbleTable {
    unsigned char nibble[256];

    constexpr NibbleTable() : nibble()
    {
        for (int c = 0; c < 256; ++c) {
            const int v = c >= '0' && c <= '9'   ? c - '0'
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                 : c;
            nibble[c] = static_cast<unsigned char>(v & 15);
        }
    }
};

constexpr NibbleTable kNibbles;

// Writes the three characters of the escape of `c` at `out`; returns the
// place after them.
char* putEscape(char* out, char c)
{
    const unsigned char b = static_cast<unsigned char>(c);
    out[0] = '%';
    out[1] = kHexDigitsUpper[b >> 4];
    out[2] = kHexDigitsUpper[b & 15];
    return out + 3;
}

ZEMBO_HOT_LOOP size_t encodedSize(const CodeTable& table, const char* text, size_t length)
{
    const unsigned char* d = reinterpret_cast<const unsigned char*>(text);
    size_t size = 0;
    for (size_t i = 0; i < length; ++i) {
        size += table.code[d[i]] >> 24;
    }
    return size;
}

ZEMBO_HOT_LOOP size_t encodeInto(const CodeTable& table, const char* text, size_t length, char* out)
{
    char* const start = out;
    const unsigned char* d = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    // Four characters written for every byte: those past its own are
    // overwritten by the three or more that the next three bytes give.
    for (; length - i > 3; ++i) {
        const uint32_t code = table.code[d[i]];
        std::memcpy(out, &code, 4);
        out += code >> 24;
    }
    for (; i < length; ++i) {
        const uint32_t code = table.code[d[i]];
        const uint32_t count = code >> 24;
        for (uint32_t k = 0; k < count; ++k) {
            *out++ = static_cast<char>(code >> (8 * k));
        }
    }
    return static_cast<size_t>(out - start);
}

ZEMBO_HOT_LOOP size_t encodeInto(const CodeTable& table, const char* text, size_t length,
                                 wchar_t* out)
{
    wchar_t* const start = out;
    const unsigned char* d = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length; ++i) {
        const uint32_t code = table.code[d[i]];
        const uint32_t count = code >> 24;
        for (uint32_t k = 0; k < count; ++k) {
            *out++ = static_cast<wchar_t>((code >> (8 * k)) & 0xFF);
        }
    }
    return static_cast<size_t>(out - start);
}

std::string encodeWith(const CodeTable& table, const std::string& text)
{
    std::string encoded(encodedSize(table, text.data(), text.size()), '\0');
    encodeInto(table, text.data(), text.size(), &encoded[0]);
    return encoded;
}

}  // namespace

std::string percent_encode_char(char c)
{
    std::string escape(3, '\0');
    putEscape(&escape[0], c);
    return escape;
}

std::string encode_url_str(const std::string& text)
{
    return encodeWith(kUrlCodes, text);
}

std::string encode_form_str(const std::string& text)
{
    return encodeWith(kFormCodes, text);
}

std::wstring encode_url_wstr(const std::wstring& text)
{
    return utf8_to_unicode_str(encode_url_str(unicode_to_utf8_str(text)));
}

std::wstring encode_form_wstr(const std::wstring& text)
{
    return utf8_to_unicode_str(encode_form_str(unicode_to_utf8_str(text)));
}

ZEMBO_HOT_LOOP size_t encode_url_size(const char* text, size_t length)
{
    return encodedSize(kUrlCodes, text, length);
}

ZEMBO_HOT_LOOP size_t encode_form_size(const char* text, size_t length)
{
    return encodedSize(kFormCodes, text, length);
}

ZEMBO_HOT_LOOP size_t encode_url_into(const char* text, size_t length, char* out)
{
    return encodeInto(kUrlCodes, text, length, out);
}

ZEMBO_HOT_LOOP size_t encode_url_into(const char* text, size_t length, wchar_t* out)
{
    return encodeInto(kUrlCodes, text, length, out);
}

ZEMBO_HOT_LOOP size_t encode_form_into(const char* text, size_t length, char* out)
{
    return encodeInto(kFormCodes, text, length, out);
}

ZEMBO_HOT_LOOP size_t encode_form_into(const char* text, size_t length, wchar_t* out)
{
    return encodeInto(kFormCodes, text, length, out);
}

std::string decode_url_str(const std::string& text)
{
    // Every escape shortens the text, so the result is never longer.
    std::string bytes(text.size(), '\0');
    bytes.resize(decode_url_into(text.data(), text.size(), &bytes[0]));
    return bytes;
}

ZEMBO_HOT_LOOP size_t decode_url_into(const char* text, size_t length, char* out)
{
    const unsigned char* d = reinterpret_cast<const unsigned char*>(text);
    char* const start = out;
    size_t i = 0;
    // While three characters are left, an escape lies wholly inside.
    while (length - i >= 3) {
        const unsigned char c = d[i];
        if (c != '%') {
            *out++ = static_cast<char>(c);
            ++i;
        } else {
            const unsigned int high = kNibbles.nibble[d[i + 1]];
            *out++ = static_cast<char>((high << 4) | kNibbles.nibble[d[i + 2]]);
            i += 3;
        }
    }
    // A place at or past the end reads as code 0.
    auto nibble = [d, length](size_t at) { return at < length ? kNibbles.nibble[d[at]] : 0u; };
    while (i < length) {
        if (d[i] == '%') {
            *out++ = static_cast<char>((nibble(i + 1) << 4) | nibble(i + 2));
            i += 3;
        } else {
            *out++ = static_cast<char>(d[i]);
            ++i;
        }
    }
    return static_cast<size_t>(out - start);
}

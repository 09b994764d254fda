#include "encode/base64.h"

namespace {

// Characters per output line before the CR LF.
const size_t kLineLength = 76;

// Alphabet value of each code 0..122 ('z'); 0 for every other code.
struct DecodeTableType {
    signed char value[123];

    constexpr DecodeTableType() : value()
    {
        for (int i = 0; i < 64; ++i) {
            value[static_cast<unsigned char>(EncodeTable[i])] = static_cast<signed char>(i);
        }
    }
};

constexpr DecodeTableType DecodeTable;

// True for the 64 characters of the alphabet.
bool inAlphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '+' || c == '/';
}

// The value of `c`; codes outside the table (above 'z', or bytes of 0x80 and
// more) read as 0.
unsigned int decodeValue(char c)
{
    const unsigned char code = static_cast<unsigned char>(c);
    return code < sizeof DecodeTable.value ? static_cast<unsigned int>(DecodeTable.value[code]) : 0;
}

}  // namespace

std::string encode_base64_str(const std::string& bytes)
{
    return encode_base64_buf(reinterpret_cast<const unsigned char*>(bytes.data()),
                             static_cast<int>(bytes.size()));
}

std::string encode_base64_buf(const unsigned char* data, int length)
{
    if (data == nullptr || length <= 0) {
        return std::string();
    }
    const size_t groups = static_cast<size_t>(length) / 3;
    const size_t rest = static_cast<size_t>(length) - groups * 3;
    const size_t groupsPerLine = kLineLength / 4;
    std::string text(groups * 4 + groups / groupsPerLine * 2 + (rest != 0 ? 4 : 0), '\0');
    char* out = &text[0];
    size_t line = 0;
    const unsigned char* p = data;
    for (size_t g = 0; g < groups; ++g, p += 3) {
        const unsigned int b0 = p[0];
        const unsigned int b1 = p[1];
        const unsigned int b2 = p[2];
        *out++ = EncodeTable[b0 >> 2];
        *out++ = EncodeTable[((b0 << 4) | (b1 >> 4)) & 63];
        *out++ = EncodeTable[((b1 << 2) | (b2 >> 6)) & 63];
        *out++ = EncodeTable[b2 & 63];
        line += 4;
        if (line == kLineLength) {
            *out++ = '\r';
            *out++ = '\n';
            line = 0;
        }
    }
    if (rest == 1) {
        const unsigned int b0 = p[0];
        *out++ = EncodeTable[b0 >> 2];
        *out++ = EncodeTable[(b0 & 3) << 4];
        *out++ = '=';
        *out++ = '=';
    } else if (rest == 2) {
        const unsigned int b0 = p[0];
        const unsigned int b1 = p[1];
        *out++ = EncodeTable[b0 >> 2];
        *out++ = EncodeTable[((b0 & 3) << 4) | (b1 >> 4)];
        *out++ = EncodeTable[(b1 & 15) << 2];
        *out++ = '=';
    }
    return text;
}

std::string decode_base64_str(const std::string& text)
{
    return decode_base64_buf(text.data(), static_cast<int>(text.size()));
}

std::string decode_base64_buf(const char* data, int length)
{
    std::string bytes;
    if (data == nullptr || length <= 0) {
        return bytes;
    }
    // A group gives at most 3 bytes for 4 characters, and the last group
    // cut by the end at most 3 for whatever is left.
    bytes.resize(static_cast<size_t>(length) / 4 * 3 + 3);
    char* out = &bytes[0];
    const size_t end = static_cast<size_t>(length);
    // A place at or past the end reads as a character of value 0 that is not '='.
    auto at = [data, end](size_t i) { return i < end ? data[i] : '\0'; };
    size_t pos = 0;
    while (pos < end) {
        if (!inAlphabet(data[pos])) {
            ++pos;
            continue;
        }
        unsigned int n = (decodeValue(data[pos]) << 18) | (decodeValue(at(pos + 1)) << 12);
        *out++ = static_cast<char>((n >> 16) & 0xFF);
        size_t taken = 2;
        const char c3 = at(pos + 2);
        if (c3 != '=') {
            n |= decodeValue(c3) << 6;
            *out++ = static_cast<char>((n >> 8) & 0xFF);
            taken = 3;
            const char c4 = at(pos + 3);
            if (c4 != '=') {
                n |= decodeValue(c4);
                *out++ = static_cast<char>(n & 0xFF);
                taken = 4;
            }
        }
        pos += taken;
    }
    bytes.resize(static_cast<size_t>(out - bytes.data()));
    return bytes;
}

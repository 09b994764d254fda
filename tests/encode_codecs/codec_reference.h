// The codecs as first written: one character at a time into a growing
// string. The table-driven routines must give exactly these results; the
// tests compare the two on random and edge-heavy inputs.
#ifndef ZEMBO_TESTS_ENCODE_CODECS_CODEC_REFERENCE_H
#define ZEMBO_TESTS_ENCODE_CODECS_CODEC_REFERENCE_H

#include <cstdint>
#include <string>

namespace reference {

inline const char* base64Alphabet()
{
    return "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

inline bool inBase64Alphabet(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
           c == '/';
}

// 0 for every code outside the alphabet, 0x80 and above included.
inline unsigned int base64Value(char c)
{
    const unsigned char code = static_cast<unsigned char>(c);
    if (code >= 123 || !inBase64Alphabet(c)) {
        return 0;
    }
    const char* alphabet = base64Alphabet();
    unsigned int v = 0;
    while (alphabet[v] != c) {
        ++v;
    }
    return v;
}

inline std::string encodeBase64(const std::string& bytes)
{
    const char* table = base64Alphabet();
    std::string text;
    size_t line = 0;
    size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned int b0 = static_cast<unsigned char>(bytes[i]);
        const unsigned int b1 = static_cast<unsigned char>(bytes[i + 1]);
        const unsigned int b2 = static_cast<unsigned char>(bytes[i + 2]);
        text += table[b0 >> 2];
        text += table[((b0 << 4) | (b1 >> 4)) & 63];
        text += table[((b1 << 2) | (b2 >> 6)) & 63];
        text += table[b2 & 63];
        line += 4;
        if (line == 76) {
            text += "\r\n";
            line = 0;
        }
    }
    const size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned int b0 = static_cast<unsigned char>(bytes[i]);
        text += table[b0 >> 2];
        text += table[(b0 & 3) << 4];
        text += "==";
    } else if (rest == 2) {
        const unsigned int b0 = static_cast<unsigned char>(bytes[i]);
        const unsigned int b1 = static_cast<unsigned char>(bytes[i + 1]);
        text += table[b0 >> 2];
        text += table[((b0 & 3) << 4) | (b1 >> 4)];
        text += table[(b1 & 15) << 2];
        text += '=';
    }
    return text;
}

inline std::string decodeBase64(const std::string& text)
{
    std::string bytes;
    const size_t end = text.size();
    auto at = [&text, end](size_t i) { return i < end ? text[i] : '\0'; };
    size_t pos = 0;
    while (pos < end) {
        if (!inBase64Alphabet(text[pos])) {
            ++pos;
            continue;
        }
        unsigned int n = (base64Value(text[pos]) << 18) | (base64Value(at(pos + 1)) << 12);
        bytes += static_cast<char>((n >> 16) & 0xFF);
        size_t taken = 2;
        if (at(pos + 2) != '=') {
            n |= base64Value(at(pos + 2)) << 6;
            bytes += static_cast<char>((n >> 8) & 0xFF);
            taken = 3;
            if (at(pos + 3) != '=') {
                n |= base64Value(at(pos + 3));
                bytes += static_cast<char>(n & 0xFF);
                taken = 4;
            }
        }
        pos += taken;
    }
    return bytes;
}

inline bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// '0'..'9', 'A'..'F', 'a'..'f' give their value, anything else its own code.
inline signed char hexValue(char c)
{
    if (c >= '0' && c <= '9') {
        return static_cast<signed char>(c - '0');
    }
    if (c >= 'A' && c <= 'F') {
        return static_cast<signed char>(c - 'A' + 10);
    }
    if (c >= 'a' && c <= 'f') {
        return static_cast<signed char>(c - 'a' + 10);
    }
    return static_cast<signed char>(c);
}

inline std::string binaryToHex(const std::string& bytes, bool upper)
{
    const char* table = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    std::string text;
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        text += table[b >> 4];
        text += table[b & 15];
    }
    return text;
}

inline std::string hexToBinary(const std::string& text)
{
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        const char high = text[i];
        const char low = i + 1 < text.size() ? text[i + 1] : '0';
        if (!isHexDigit(high) || !isHexDigit(low)) {
            break;
        }
        bytes += static_cast<char>(hexValue(high) * 16 + hexValue(low));
    }
    return bytes;
}

inline std::string percentEscape(char c)
{
    const char* digits = "0123456789ABCDEF";
    const unsigned char b = static_cast<unsigned char>(c);
    return std::string{'%', digits[b >> 4], digits[b & 15]};
}

inline bool isAlnum(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}

inline std::string encodeUrl(const std::string& text)
{
    const std::string marks = "-_.!*'(),";
    std::string out;
    for (char c : text) {
        if (isAlnum(c) || (c != '\0' && marks.find(c) != std::string::npos)) {
            out += c;
        } else {
            out += percentEscape(c);
        }
    }
    return out;
}

inline std::string encodeForm(const std::string& text)
{
    const std::string marks = ".-_";
    std::string out;
    for (char c : text) {
        if (isAlnum(c) || (c != '\0' && marks.find(c) != std::string::npos)) {
            out += c;
        } else if (c == ' ') {
            out += '+';
        } else {
            out += percentEscape(c);
        }
    }
    return out;
}

inline std::string decodeUrl(const std::string& text)
{
    std::string bytes;
    const size_t end = text.size();
    auto nibble = [&text, end](size_t i) {
        return i < end ? static_cast<unsigned int>(hexValue(text[i])) & 15u : 0u;
    };
    size_t i = 0;
    while (i < end) {
        if (text[i] == '%') {
            bytes += static_cast<char>(nibble(i + 1) * 16 + nibble(i + 2));
            i += 3;
        } else {
            bytes += text[i];
            ++i;
        }
    }
    return bytes;
}

// A small deterministic generator for test inputs.
class Random {
public:
    explicit Random(uint32_t seed) : m_state(seed * 2654435761u + 1) {}

    uint32_t next()
    {
        m_state ^= m_state << 13;
        m_state ^= m_state >> 17;
        m_state ^= m_state << 5;
        return m_state;
    }

    // `size` characters drawn from `alphabet` (zero bytes included when it
    // holds one).
    std::string from(const std::string& alphabet, size_t size) { return draw(alphabet, size); }
    std::wstring from(const std::wstring& alphabet, size_t size) { return draw(alphabet, size); }

    // `size` bytes of any value, or of 1..255 when `zeroFree`.
    std::string bytes(size_t size, bool zeroFree)
    {
        std::string s(size, '\0');
        for (char& c : s) {
            c = static_cast<char>(zeroFree ? 1 + next() % 255 : next() % 256);
        }
        return s;
    }

private:
    template <class Text>
    Text draw(const Text& alphabet, size_t size)
    {
        Text s(size, typename Text::value_type());
        for (auto& c : s) {
            c = alphabet[next() % alphabet.size()];
        }
        return s;
    }

    uint32_t m_state;
};

// Input mixes that reach every edge rule of the decoders: characters outside
// the alphabet, '=' anywhere, CR LF, bytes of 0x80 and more, zero bytes.
inline std::string base64Mix()
{
    return std::string(base64Alphabet()) + base64Alphabet() + "====\r\n\r\n ~{\x80\xFF\xC3" +
           std::string(1, '\0');
}

inline std::string hexMix()
{
    return std::string("0123456789abcdefABCDEF0123456789abcdefABCDEF0123456789abcdefABCDEF") +
           "gG x%\xFF" + std::string(1, '\0');
}

inline std::string urlMix()
{
    return std::string("%%%%%%0123456789abcdefABCDEFzZ+ ~-_.!*'(),/?&=\x80\xE9\xFF") +
           std::string(1, '\0');
}

}  // namespace reference

#endif  // ZEMBO_TESTS_ENCODE_CODECS_CODEC_REFERENCE_H

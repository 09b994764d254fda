#include "encode/url.h"

#include "encode/code_page.h"
#include "encode/hex.h"

namespace {

// What an encoder does with each byte value.
enum Action : unsigned char { Escape, Keep, Plus };

struct ActionTable {
    Action action[256];

    // Letters and digits are kept; so are the bytes of `marks`; a space
    // becomes '+' when `spaceAsPlus`; everything else is escaped.
    constexpr ActionTable(const char* marks, bool spaceAsPlus) : action()
    {
        for (int c = 'A'; c <= 'Z'; ++c) {
            action[c] = Keep;
            action[c - 'A' + 'a'] = Keep;
        }
        for (int c = '0'; c <= '9'; ++c) {
            action[c] = Keep;
        }
        for (const char* m = marks; *m != '\0'; ++m) {
            action[static_cast<unsigned char>(*m)] = Keep;
        }
        if (spaceAsPlus) {
            action[static_cast<unsigned char>(' ')] = Plus;
        }
    }
};

constexpr ActionTable kUrlActions("-_.!*'(),", false);
constexpr ActionTable kFormActions(".-_", true);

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

// Sizes the result exactly in a first pass, then writes it.
std::string encodeWith(const ActionTable& table, const std::string& text)
{
    size_t size = 0;
    for (char c : text) {
        size += table.action[static_cast<unsigned char>(c)] == Escape ? 3 : 1;
    }
    std::string encoded(size, '\0');
    char* out = &encoded[0];
    for (char c : text) {
        switch (table.action[static_cast<unsigned char>(c)]) {
        case Keep:
            *out++ = c;
            break;
        case Plus:
            *out++ = '+';
            break;
        case Escape:
            out = putEscape(out, c);
            break;
        }
    }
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
    return encodeWith(kUrlActions, text);
}

std::string encode_form_str(const std::string& text)
{
    return encodeWith(kFormActions, text);
}

std::wstring encode_url_wstr(const std::wstring& text)
{
    return utf8_to_unicode_str(encode_url_str(unicode_to_utf8_str(text)));
}

std::wstring encode_form_wstr(const std::wstring& text)
{
    return utf8_to_unicode_str(encode_form_str(unicode_to_utf8_str(text)));
}

std::string decode_url_str(const std::string& text)
{
    // Every escape shortens the text, so the result is never longer.
    std::string bytes(text.size(), '\0');
    char* out = &bytes[0];
    const size_t end = text.size();
    // A place at or past the end reads as code 0.
    auto nibble = [&text, end](size_t i) {
        return i < end ? static_cast<unsigned int>(hex_char_value(text[i])) & 15u : 0u;
    };
    size_t i = 0;
    while (i < end) {
        if (text[i] == '%') {
            *out++ = static_cast<char>(nibble(i + 1) * 16 + nibble(i + 2));
            i += 3;
        } else {
            *out++ = text[i];
            ++i;
        }
    }
    bytes.resize(static_cast<size_t>(out - bytes.data()));
    return bytes;
}

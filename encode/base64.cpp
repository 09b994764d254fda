#include "encode/base64.h"
#include "encode/loop_alignment.h"

#include <cstdint>
#include <cstring>

namespace {

// Characters per output line before the CR LF, and full groups per line.
const size_t kLineLength = 76;
const size_t kGroupsPerLine = kLineLength / 4;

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

// The two characters of every 12-bit value, the first in the low byte.
struct PairTable {
    uint16_t pair[4096];

    constexpr PairTable() : pair()
    {
        for (int v = 0; v < 4096; ++v) {
            pair[v] = static_cast<uint16_t>(static_cast<unsigned char>(EncodeTable[v >> 6]) |
                                            (static_cast<unsigned char>(EncodeTable[v & 63]) << 8));
        }
    }
};

constexpr PairTable kPairs;

// The value of `c`; codes outside the table (above 'z', or bytes of 0x80 and
// more) read as 0.
constexpr unsigned int decodeValue(unsigned char code)
{
    return code < sizeof DecodeTable.value ? static_cast<unsigned int>(DecodeTable.value[code]) : 0;
}

// True for the 64 characters of the alphabet.
constexpr bool inAlphabet(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           c == '+' || c == '/';
}

// Flags in the top byte of a group word: the group needs the careful path.
const uint32_t kNotAlphabet = 1u << 24;  // first character outside the alphabet
const uint32_t kPadThird = 1u << 25;     // '=' in the third place
const uint32_t kPadFourth = 1u << 26;    // '=' in the fourth place

// For each place of a four-character group, what each character adds to the
// group's three bytes (first byte lowest), so that the four look-ups OR'ed
// make the bytes, and the flags above.
struct GroupTables {
    uint32_t place[4][256];

    constexpr GroupTables() : place()
    {
        for (int c = 0; c < 256; ++c) {
            const uint32_t v = decodeValue(static_cast<unsigned char>(c));
            place[0][c] = (v << 2) | (inAlphabet(static_cast<unsigned char>(c)) ? 0 : kNotAlphabet);
            place[1][c] = (v >> 4) | ((v & 15) << 12);
            place[2][c] = ((v >> 2) << 8) | ((v & 3) << 22) | (c == '=' ? kPadThird : 0);
            place[3][c] = (v << 16) | (c == '=' ? kPadFourth : 0);
        }
    }
};

constexpr GroupTables kGroups;

// Writes the four characters of the three bytes at `p`.
inline void putGroup(const unsigned char* p, char* out)
{
    const uint32_t n =
        (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    const uint32_t w = kPairs.pair[n >> 12] | (static_cast<uint32_t>(kPairs.pair[n & 0xFFF]) << 16);
    std::memcpy(out, &w, 4);
}

// Where the decoder puts its bytes: into memory, or only into a count.
struct ByteWriter {
    char* out;
    // The three bytes in the low bytes of `w`; its top byte, zero, lands
    // where the next bytes or the terminator go.
    void putThree(uint32_t w)
    {
        std::memcpy(out, &w, 4);
        out += 3;
    }
    void put(unsigned int byte) { *out++ = static_cast<char>(byte & 0xFF); }
};

struct ByteCounter {
    size_t count;
    void putThree(uint32_t) { count += 3; }
    void put(unsigned int) { ++count; }
};

// The sink goes by value and comes back, so that its pointer stays in a
// register: a store through a char pointer could change it in memory.
template <class Sink>
ZEMBO_HOT_LOOP Sink decodeBase64(const unsigned char* d, size_t end, Sink sink)
{
    // A place at or past the end reads as a character of value 0 that is not '='.
    auto at = [d, end](size_t i) -> unsigned char { return i < end ? d[i] : 0; };
    size_t pos = 0;
    while (pos < end) {
        if (end - pos >= 4) {
            // Four characters in place: when none is special, the group's
            // bytes come straight from the tables.
            const uint32_t w = kGroups.place[0][d[pos]] | kGroups.place[1][d[pos + 1]] |
                               kGroups.place[2][d[pos + 2]] | kGroups.place[3][d[pos + 3]];
            if ((w >> 24) == 0) {
                sink.putThree(w);
                pos += 4;
                continue;
            }
        }
        if (!inAlphabet(d[pos])) {
            ++pos;
            continue;
        }
        unsigned int n = (decodeValue(d[pos]) << 18) | (decodeValue(at(pos + 1)) << 12);
        sink.put(n >> 16);
        size_t taken = 2;
        const unsigned char c3 = at(pos + 2);
        if (c3 != '=') {
            n |= decodeValue(c3) << 6;
            sink.put(n >> 8);
            taken = 3;
            const unsigned char c4 = at(pos + 3);
            if (c4 != '=') {
                n |= decodeValue(c4);
                sink.put(n);
                taken = 4;
            }
        }
        pos += taken;
    }
    return sink;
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
    const size_t size = static_cast<size_t>(length);
    std::string text(encode_base64_size(size), '\0');
    encode_base64_into(data, size, &text[0]);
    return text;
}

size_t encode_base64_size(size_t length)
{
    const size_t groups = length / 3;
    return groups * 4 + groups / kGroupsPerLine * 2 + (length % 3 != 0 ? 4 : 0);
}

ZEMBO_HOT_LOOP size_t encode_base64_into(const unsigned char* data, size_t length, char* out)
{
    char* const start = out;
    const unsigned char* p = data;
    size_t groups = length / 3;
    for (; groups >= kGroupsPerLine; groups -= kGroupsPerLine) {
        for (size_t g = 0; g < kGroupsPerLine; ++g, p += 3, out += 4) {
            putGroup(p, out);
        }
        out[0] = '\r';
        out[1] = '\n';
        out += 2;
    }
    for (; groups > 0; --groups, p += 3, out += 4) {
        putGroup(p, out);
    }
    const size_t rest = length % 3;
    if (rest == 1) {
        const unsigned int b0 = p[0];
        out[0] = EncodeTable[b0 >> 2];
        out[1] = EncodeTable[(b0 & 3) << 4];
        out[2] = '=';
        out[3] = '=';
    } else if (rest == 2) {
        const unsigned int b0 = p[0];
        const unsigned int b1 = p[1];
        out[0] = EncodeTable[b0 >> 2];
        out[1] = EncodeTable[((b0 & 3) << 4) | (b1 >> 4)];
        out[2] = EncodeTable[(b1 & 15) << 2];
        out[3] = '=';
    }
    return static_cast<size_t>(out - start) + (rest != 0 ? 4 : 0);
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
    const size_t size = static_cast<size_t>(length);
    bytes.resize(decode_base64_bound(size) + 1);  // one byte more for decode_base64_into
    bytes.resize(decode_base64_into(data, size, &bytes[0]));
    return bytes;
}

size_t decode_base64_bound(size_t length)
{
    // A group gives at most 3 bytes for 4 characters, and the last group
    // cut by the end at most 3 for whatever is left.
    return length / 4 * 3 + 3;
}

ZEMBO_HOT_LOOP size_t decode_base64_into(const char* data, size_t length, char* out)
{
    const unsigned char* d = reinterpret_cast<const unsigned char*>(data);
    return static_cast<size_t>(decodeBase64(d, length, ByteWriter{out}).out - out);
}

ZEMBO_HOT_LOOP size_t decode_base64_length(const char* data, size_t length)
{
    const unsigned char* d = reinterpret_cast<const unsigned char*>(data);
    return decodeBase64(d, length, ByteCounter{0}).count;
}

#include "encode/hex.h"
#include "encode/loop_alignment.h"

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// True for 0-9, A-F and a-f.
constexpr bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

constexpr int digitValue(char c)
{
    return c <= '9' ? c - '0' : c <= 'F' ? c - 'A' + 10 : c - 'a' + 10;
}

// Digit value of `c` for hex_to_dec_value, or -1 when it is not a digit there.
int upperDigitValue(char c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

// The two digits of every byte, the high one in the low byte.
struct DigitPairs {
    uint16_t pair[256];

    constexpr explicit DigitPairs(const char* digits) : pair()
    {
        for (int b = 0; b < 256; ++b) {
            pair[b] = static_cast<uint16_t>(static_cast<unsigned char>(digits[b >> 4]) |
                                            (static_cast<unsigned char>(digits[b & 15]) << 8));
        }
    }
};

constexpr DigitPairs kUpperPairs(kHexDigitsUpper);
constexpr DigitPairs kLowerPairs(kHexDigitsLower);

// Set in a pair's entry when either character is not a hex digit.
const uint32_t kNotAPair = 0x100;

// The byte of every two characters as they lie in memory (the high digit
// first, so in the low byte of the index), or kNotAPair.
struct BytePairs {
    uint16_t value[65536];

    constexpr BytePairs() : value()
    {
        for (int i = 0; i < 65536; ++i) {
            const char high = static_cast<char>(i & 0xFF);
            const char low = static_cast<char>(i >> 8);
            value[i] = isHexDigit(high) && isHexDigit(low)
                           ? static_cast<uint16_t>(digitValue(high) * 16 + digitValue(low))
                           : static_cast<uint16_t>(kNotAPair);
        }
    }
};

constexpr BytePairs kBytePairs;

inline uint32_t pairValue(unsigned char high, unsigned char low)
{
    return kBytePairs.value[high | (low << 8)];
}

// Where the decoder puts its bytes: into memory, or only into a count.
struct ByteWriter {
    char* out;
    void putTwo(uint32_t first, uint32_t second)
    {
        out[0] = static_cast<char>(first);
        out[1] = static_cast<char>(second);
        out += 2;
    }
    void put(uint32_t byte) { *out++ = static_cast<char>(byte); }
};

struct ByteCounter {
    size_t count;
    void putTwo(uint32_t, uint32_t) { count += 2; }
    void put(uint32_t) { ++count; }
};

// The sink goes by value and comes back, so that its pointer stays in a
// register: a store through a char pointer could change it in memory.
template <class Sink>
ZEMBO_HOT_LOOP Sink hexToBinary(const unsigned char* d, size_t length, Sink sink)
{
    size_t i = 0;
    for (; length - i >= 4; i += 4) {
        uint16_t firstPair;
        uint16_t secondPair;
        std::memcpy(&firstPair, d + i, 2);
        std::memcpy(&secondPair, d + i + 2, 2);
        const uint32_t first = kBytePairs.value[firstPair];
        const uint32_t second = kBytePairs.value[secondPair];
        if (((first | second) & kNotAPair) != 0) {
            break;  // the loop below finds which pair ends the result
        }
        sink.putTwo(first, second);
    }
    for (; i < length; i += 2) {
        // A last digit without a partner takes 0 as its low digit.
        const uint32_t value = pairValue(d[i], i + 1 < length ? d[i + 1] : '0');
        if ((value & kNotAPair) != 0) {
            break;
        }
        sink.put(value);
    }
    return sink;
}

}  // namespace

std::string dec_to_hex_str(long long value)
{
    // The bit pattern, so that a negative value prints as "%llX" prints it.
    unsigned long long rest = static_cast<unsigned long long>(value);
    char digits[16];
    int count = 0;
    do {
        digits[count++] = kHexDigitsUpper[rest % 16];
        rest /= 16;
    } while (rest != 0);
    std::string text;
    text.reserve(static_cast<size_t>(count));
    while (count > 0) {
        text.push_back(digits[--count]);
    }
    return text;
}

std::string binary_to_hex_str(const std::string& bytes, bool upper)
{
    std::string text(bytes.size() * 2, '\0');
    binary_to_hex_into(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), upper,
                       &text[0]);
    return text;
}

ZEMBO_HOT_LOOP size_t binary_to_hex_into(const unsigned char* data, size_t length, bool upper,
                                         char* out)
{
    const uint16_t* pairs = upper ? kUpperPairs.pair : kLowerPairs.pair;
    size_t i = 0;
    for (; length - i >= 4; i += 4, out += 8) {
        const uint32_t first = pairs[data[i]] | (uint32_t(pairs[data[i + 1]]) << 16);
        const uint32_t second = pairs[data[i + 2]] | (uint32_t(pairs[data[i + 3]]) << 16);
        std::memcpy(out, &first, 4);
        std::memcpy(out + 4, &second, 4);
    }
    for (; i < length; ++i, out += 2) {
        std::memcpy(out, &pairs[data[i]], 2);
    }
    return length * 2;
}

std::string hex_to_binary_str(const std::string& text)
{
    std::string bytes(hex_to_binary_bound(text.size()), '\0');
    bytes.resize(hex_to_binary_into(text.data(), text.size(), &bytes[0]));
    return bytes;
}

size_t hex_to_binary_bound(size_t length)
{
    return length / 2 + length % 2;
}

ZEMBO_HOT_LOOP size_t hex_to_binary_into(const char* text, size_t length, char* out)
{
    const unsigned char* d = reinterpret_cast<const unsigned char*>(text);
    return static_cast<size_t>(hexToBinary(d, length, ByteWriter{out}).out - out);
}

ZEMBO_HOT_LOOP size_t hex_to_binary_length(const char* text, size_t length)
{
    const unsigned char* d = reinterpret_cast<const unsigned char*>(text);
    return hexToBinary(d, length, ByteCounter{0}).count;
}

signed char hex_char_value(char c)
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

long long hex_to_dec_value(const char* text, int count)
{
    // 2^63: the first sum that a signed 64-bit value cannot hold.
    const double limit = std::ldexp(1.0, 63);
    long long value = 0;
    if (count <= 0) {
        return value;  // also keeps count - 1 from overflowing at INT_MIN
    }
    for (int i = count - 1; i >= 0; --i) {
        const int digit = upperDigitValue(text[i]);
        if (digit <= 0) {
            continue;  // not a digit, or a zero digit: adds nothing at any place
        }
        const int place = count - 1 - i;
        if (place >= 16) {
            return LLONG_MAX;  // digit x 16^place >= 2^64
        }
        // Each step is rounded to double through a store: the x87 unit
        // would otherwise keep the sum exact in its wider registers. Both
        // terms are integers below 2^64, so their sum is exact there and
        // the store rounds it once, as double arithmetic does.
        const volatile double current = static_cast<double>(value);
        const volatile double sum = current + digit * std::ldexp(1.0, 4 * place);
        if (sum >= limit) {
            return LLONG_MAX;
        }
        value = static_cast<long long>(sum);
    }
    return value;
}

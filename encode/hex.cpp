#include "encode/hex.h"

#include <climits>
#include <cmath>

namespace {

// True for 0-9, A-F and a-f.
bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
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
    const char* table = upper ? kHexDigitsUpper : kHexDigitsLower;
    std::string text;
    text.reserve(bytes.size() * 2);
    for (char c : bytes) {
        const unsigned char b = static_cast<unsigned char>(c);
        text.push_back(table[b >> 4]);
        text.push_back(table[b & 15]);
    }
    return text;
}

std::string hex_to_binary_str(const std::string& text)
{
    std::string bytes;
    bytes.reserve(text.size() / 2 + 1);
    for (size_t i = 0; i < text.size(); i += 2) {
        const char high = text[i];
        const bool hasLow = i + 1 < text.size();
        const char low = hasLow ? text[i + 1] : '0';
        if (!isHexDigit(high) || !isHexDigit(low)) {
            break;
        }
        bytes.push_back(static_cast<char>(hex_char_value(high) * 16 + hex_char_value(low)));
    }
    return bytes;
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

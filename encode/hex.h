// Hexadecimal text: numbers and bytes to hex digits and back.
#ifndef ZEMBO_ENCODE_HEX_H
#define ZEMBO_ENCODE_HEX_H

#include <string>

// Digit tables indexed by a nibble value 0..15.
inline constexpr char kHexDigitsUpper[17] = "0123456789ABCDEF";
inline constexpr char kHexDigitsLower[17] = "0123456789abcdef";

// Upper-case hex digits of `value`, no prefix, no leading zeros ("0" for 0).
// A negative value gives its 16-digit two's-complement form, as "%llX" does.
std::string dec_to_hex_str(long long value);

// Two hex digits per byte (high nibble first), from the upper-case table when
// `upper` is true, else from the lower-case one. Zero bytes are encoded too.
std::string binary_to_hex_str(const std::string& bytes, bool upper);

// Writes the 2 x length digits of binary_to_hex_str to `out` (no terminator)
// and returns their number.
size_t binary_to_hex_into(const unsigned char* data, size_t length, bool upper, char* out);

// The bytes that the leading pairs of hex digits (either case) encode. A last
// digit without a partner takes 0 as its low digit; the first pair holding a
// non-digit ends the result. Never fails: text that is not hex gives a short
// or empty result.
std::string hex_to_binary_str(const std::string& text);

// The most bytes that `length` characters can decode to.
size_t hex_to_binary_bound(size_t length);

// Writes the bytes of hex_to_binary_str of `length` characters at `text` to
// `out`, which has room for them, and returns their number.
size_t hex_to_binary_into(const char* text, size_t length, char* out);

// The number of bytes that hex_to_binary_into gives, counted without them.
size_t hex_to_binary_length(const char* text, size_t length);

// '0'..'9' give 0..9, 'A'..'F' and 'a'..'f' give 10..15; any other character
// gives its own code as a signed 8-bit value.
signed char hex_char_value(char c);

// The number of the first `count` characters of `text`, read from the last
// back to the first: '0'..'9' and 'A'..'F' are digits of their place, every
// other character (lower-case letters and zero bytes included) adds nothing
// but keeps its place. Each digit is added in double precision, so sums of
// 2^53 and more may lose low bits. A sum that reaches 2^63 gives INT64_MAX.
// A count of 0 or less gives 0. Reads exactly `count` characters.
long long hex_to_dec_value(const char* text, int count);

#endif  // ZEMBO_ENCODE_HEX_H

// Base64 (RFC 4648 alphabet, '=' padding) with MIME line breaks.
#ifndef ZEMBO_ENCODE_BASE64_H
#define ZEMBO_ENCODE_BASE64_H

#include <string>

// The 64 characters of the alphabet, indexed by a 6-bit value.
inline constexpr char EncodeTable[65] =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Base64 of the string's bytes, zero bytes included (see encode_base64_buf).
std::string encode_base64_str(const std::string& bytes);

// Base64 of `length` bytes at `data` (nothing for a length of 0 or less).
// CR LF follows every 19th full group of three bytes (76 characters), also
// when that group is the last one; the padded ending never ends in CR LF.
std::string encode_base64_buf(const unsigned char* data, int length);

// The length of the base64 text of `length` bytes, line breaks included.
size_t encode_base64_size(size_t length);

// Writes the encode_base64_size(length) characters of the base64 text of
// `length` bytes at `data` to `out` (no terminator) and returns their number.
size_t encode_base64_into(const unsigned char* data, size_t length, char* out);

// The bytes of base64 text (see decode_base64_buf).
std::string decode_base64_str(const std::string& text);

// The bytes of `length` characters of base64 at `data`, zero bytes included.
// A character outside the alphabet where a group would begin (CR, LF, '=',
// anything else) is skipped. Inside a group the 2nd to 4th characters count
// with their alphabet value, 0 for any other character; an '=' at the 3rd or
// 4th place ends the group early. Places past the end count as 0, so a group
// cut by the end still gives three bytes. Never fails; reads nothing past
// `length`.
std::string decode_base64_buf(const char* data, int length);

// The most bytes that `length` characters of base64 can decode to.
size_t decode_base64_bound(size_t length);

// Writes the bytes of `length` characters of base64 at `data` to `out` and
// returns their number, as decode_base64_buf decodes them. `out` has room for
// them and one byte more: a zero byte may be written just after them.
size_t decode_base64_into(const char* data, size_t length, char* out);

// The number of bytes that decode_base64_into gives, counted without them.
size_t decode_base64_length(const char* data, size_t length);

#endif  // ZEMBO_ENCODE_BASE64_H

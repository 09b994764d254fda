// Percent-encoding for URLs and form bodies, and percent decoding.
#ifndef ZEMBO_ENCODE_URL_H
#define ZEMBO_ENCODE_URL_H

#include <string>

// '%' and the two upper-case hex digits of the byte, high nibble first.
std::string percent_encode_char(char c);

// Keeps A-Z a-z 0-9 and - _ . ! * ' ( ) , and escapes every other byte
// (the tilde, the space and all bytes of 0x80 and more among them).
std::string encode_url_str(const std::string& text);

// Keeps A-Z a-z 0-9 and . - _, turns the space into '+', escapes every other
// byte (the asterisk and the tilde among them).
std::string encode_form_str(const std::string& text);

// The URL and form encodings of the text's UTF-8 form, widened (one wide
// character per ASCII byte of the encoding).
std::wstring encode_url_wstr(const std::wstring& text);
std::wstring encode_form_wstr(const std::wstring& text);

// The lengths of the URL and form encodings of `length` bytes at `text`.
size_t encode_url_size(const char* text, size_t length);
size_t encode_form_size(const char* text, size_t length);

// Write the encode_url_size (encode_form_size) characters of the encoding of
// `length` bytes at `text` to `out`, narrow or widened (no terminator), and
// return their number.
size_t encode_url_into(const char* text, size_t length, char* out);
size_t encode_url_into(const char* text, size_t length, wchar_t* out);
size_t encode_form_into(const char* text, size_t length, char* out);
size_t encode_form_into(const char* text, size_t length, wchar_t* out);

// Every '%' and the two characters after it become one byte: each character
// gives the low four bits of its hex_char_value, so hex digits of either case
// give their value and nothing is rejected. Places past the end count as
// code 0, so an escape cut by the end still gives a byte. Other bytes, '+'
// among them, stay. The result may hold zero bytes. Never fails.
std::string decode_url_str(const std::string& text);

// Writes the bytes of decode_url_str of `length` characters at `text` to
// `out`, which has room for them, and returns their number.
size_t decode_url_into(const char* text, size_t length, char* out);

#endif  // ZEMBO_ENCODE_URL_H

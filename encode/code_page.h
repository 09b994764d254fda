// Conversions between narrow text in a code page and UTF-16.
//
// Each takes the whole string object (zero units inside are converted like
// any other) and returns a new string. The result is empty when the input is
// empty or the conversion fails (unknown code page, unconvertible input).
// No strictness is asked of the platform: malformed input is replaced the
// way the code page replaces it.
#ifndef ZEMBO_ENCODE_CODE_PAGE_H
#define ZEMBO_ENCODE_CODE_PAGE_H

#include <string>

// Code page 0 is the system ANSI code page.
std::wstring ansi_to_unicode_str(const std::string& text, int codePage);
std::string unicode_to_ansi_str(const std::wstring& text, int codePage);
// The same for `length` wide units at `text`, read in place.
std::string unicode_to_ansi_buf(const wchar_t* text, size_t length, int codePage);

// UTF-8 (65001).
std::wstring utf8_to_unicode_str(const std::string& text);
std::string unicode_to_utf8_str(const std::wstring& text);
std::string unicode_to_utf8_buf(const wchar_t* text, size_t length);

// ISO-8859-1 (28591): every byte is its own code point.
std::wstring latin_to_unicode_str(const std::string& text);

#endif  // ZEMBO_ENCODE_CODE_PAGE_H

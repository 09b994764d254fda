// Length of a zero-terminated text, for the exports that read their input
// in place.
#ifndef ZEMBO_ENCODE_TEXT_LENGTH_H
#define ZEMBO_ENCODE_TEXT_LENGTH_H

#include <cstddef>

// The number of units before the first zero unit, as strlen and wcslen give
// it, but a 32-byte group at a time.
size_t text_length(const char* text);
size_t text_length(const wchar_t* text);

#endif  // ZEMBO_ENCODE_TEXT_LENGTH_H

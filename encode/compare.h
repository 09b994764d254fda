// Case-insensitive comparison of wide text.
#ifndef ZEMBO_ENCODE_COMPARE_H
#define ZEMBO_ENCODE_COMPARE_H

#include <string>

// True when both texts have the same length and `_wcsnicmp` finds them equal
// over that length: case is folded as the runtime library's current locale
// folds it (only ASCII letters in the default locale), and the comparison
// ends at a zero character inside the strings.
bool equal_no_case_wstr(const std::wstring& first, const std::wstring& second);

#endif  // ZEMBO_ENCODE_COMPARE_H

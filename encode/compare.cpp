/*
 * Checks the lengths first, so texts where one merely begins the other never match.
 */
#include "encode/compare.h"

#include <cwchar>

#include <string.h>

bool equal_no_case_wstr(const std::wstring& first, const std::wstring& second)
{
    if (first.size() != second.size()) {
        return false;
    }
    return _wcsnicmp(first.c_str(), second.c_str(), first.size()) == 0;
}

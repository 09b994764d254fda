#include "encode/email.h"

#include <regex>

namespace {

// Texts shorter than this are never taken for an address.
const size_t kShortestAddress = 7;

#if defined(__GLIBCXX__)
// libstdc++ matches depth-first, recursing once per character of the text,
// which overflows a thread's stack near ten thousand characters; its
// breadth-first matcher needs stack for the pattern only. The answer of a
// whole-text match is the same either way.
const std::regex_constants::syntax_option_type kMatcher = std::regex_constants::__polynomial;
#else
const std::regex_constants::syntax_option_type kMatcher = {};
#endif

// The address pattern, built on first use and then shared: matching against
// a const regex from several threads at once is safe, and the first use is
// guarded by the initialisation of a local static.
const std::wregex& pattern()
{
    static const std::wregex compiled(
        LR"re(([0-9A-Za-z\-_\.]+)@(([0-9A-Za-z\-_]+\.)+[a-zA-Z]{2,8}(\.[a-zA-Z]{2})?(\ +)?))re",
        std::regex_constants::ECMAScript | kMatcher);
    return compiled;
}

}  // namespace

bool isEmailEffectiveStr(std::wstring text)
{
    if (text.empty()) {
        return false;
    }
    if (text[0] == L'_' || text[0] == L'.') {
        return false;
    }
    if (text.find(L".@") != std::wstring::npos || text.find(L"..") != std::wstring::npos) {
        return false;
    }
    if (text.size() < kShortestAddress) {
        return false;
    }
    return std::regex_match(text, pattern());
}

void separateEmailStr(std::wstring list, std::wstring separator,
                      std::vector<std::wstring>& vecEmail)
{
    std::wstring text = list;
    if (text.empty()) {
        return;
    }
    if (text.back() == L';') {
        text.pop_back();
    }
    size_t start = 0;
    size_t found = text.find(separator, start);
    for (;;) {
        if (start != found && start < text.size()) {
            const size_t count = found == std::wstring::npos ? std::wstring::npos : found - start;
            std::wstring oneStr = text.substr(start, count);
            if (!oneStr.empty()) {
                vecEmail.push_back(oneStr);
            }
        }
        if (found == std::wstring::npos) {
            return;
        }
        start = found + 1;
        found = text.find(separator, start);
    }
}

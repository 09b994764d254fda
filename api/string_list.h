// The string-list protocol of the exports: entries go into an array of
// caller slots as strings that the library allocates and releases.
#ifndef ZEMBO_API_STRING_LIST_H
#define ZEMBO_API_STRING_LIST_H

#include <string>
#include <vector>

#include "api/api_result.h"

namespace api {

// Stores the number of entries when `needed` is given, also when the slots
// are too few. InvalidArgument for null slots; BufferTooSmall, with no slot
// touched, when `count` is less than the number of entries. Otherwise slot i
// of each entry first has the string of an earlier call released (when not
// null), then receives a new string of the entry's length plus two units
// holding the entry and its terminator; slots beyond the entries stay as they
// are. Returns Ok.
ApiResult fillStringList(const std::vector<std::wstring>& entries, wchar_t** slots,
                         unsigned int count, unsigned int* needed);

// The one allocator pair of the strings handed out in slots.
inline wchar_t* allocateListString(const std::wstring& entry)
{
    wchar_t* text = new wchar_t[entry.size() + 2]();
    entry.copy(text, entry.size());
    return text;
}

inline void releaseListString(wchar_t* text)
{
    delete[] text;
}

inline ApiResult fillStringList(const std::vector<std::wstring>& entries, wchar_t** slots,
                                unsigned int count, unsigned int* needed)
{
    if (slots == nullptr) {
        return InvalidArgument;
    }
    const unsigned int size = static_cast<unsigned int>(entries.size());
    if (needed != nullptr) {
        *needed = size;
    }
    if (count < size) {
        return BufferTooSmall;
    }
    for (unsigned int i = 0; i < size; ++i) {
        wchar_t* fresh = allocateListString(entries[i]);
        if (slots[i] != nullptr) {
            releaseListString(slots[i]);
        }
        slots[i] = fresh;
    }
    return Ok;
}

}  // namespace api

#endif  // ZEMBO_API_STRING_LIST_H

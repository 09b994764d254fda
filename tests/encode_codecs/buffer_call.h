// Calls an export of the text buffer protocol over a marked buffer and keeps
// what it wrote.
#ifndef ZEMBO_TESTS_ENCODE_CODECS_BUFFER_CALL_H
#define ZEMBO_TESTS_ENCODE_CODECS_BUFFER_CALL_H

#include <algorithm>
#include <string>
#include <vector>

template <class Char>
struct BufferCall {
    int code = -1;
    unsigned int length = 0;
    std::basic_string<Char> result;  // the `length` units written, zero units included
    bool terminated = false;         // a terminator follows them
    bool untouched = false;          // the buffer still holds only the marker
};

// `call(buffer, capacity, &length)` runs the export.
template <class Char, class Call>
BufferCall<Char> callWithBuffer(Call call, unsigned int capacity = 4096)
{
    const Char marker = static_cast<Char>('#');
    std::vector<Char> buffer(capacity + 16, marker);
    BufferCall<Char> out;
    out.length = 0xDEADu;
    out.code = call(buffer.data(), capacity, &out.length);
    out.untouched = std::all_of(buffer.begin(), buffer.end(), [marker](Char c) { return c == marker; });
    if (out.code == 0 && out.length < capacity) {
        out.result.assign(buffer.data(), out.length);
        out.terminated = buffer[out.length] == Char();
    }
    return out;
}

#endif  // ZEMBO_TESTS_ENCODE_CODECS_BUFFER_CALL_H

// Calls an export of the text buffer protocol over a marked buffer and keeps
// what it wrote, or checks it against an expected result in every shape of
// the protocol.
#ifndef ZEMBO_TESTS_ENCODE_CODECS_BUFFER_CALL_H
#define ZEMBO_TESTS_ENCODE_CODECS_BUFFER_CALL_H

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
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

// An export of the protocol on a zero-terminated input.
template <class Char>
using TextExport = std::function<int(const Char*, Char*, unsigned int, unsigned int*)>;

// Checks one call of `fn` on `input` (zero-free) with `capacity` against
// `expected`: code, length, the result and its terminator, and that the
// buffer past the terminator, or all of it when the call returns 3, keeps
// its marker.
template <class Char>
void expectCall(const TextExport<Char>& fn, const std::basic_string<Char>& input,
                const std::basic_string<Char>& expected, unsigned int capacity, const char* shape)
{
    const Char marker = static_cast<Char>('#');
    std::vector<Char> buffer(capacity + 8, marker);
    unsigned int length = 0xDEAD;
    const int code = fn(input.c_str(), buffer.data(), capacity, &length);
    ASSERT_EQ(expected.size(), length) << shape << ", input of " << input.size();
    const bool fits = capacity > expected.size();
    ASSERT_EQ(fits ? 0 : 3, code) << shape << ", input of " << input.size();
    const size_t written = fits ? expected.size() + 1 : 0;
    if (fits) {
        ASSERT_TRUE(std::equal(expected.begin(), expected.end(), buffer.begin())) << shape;
        ASSERT_EQ(Char(), buffer[expected.size()]) << shape;
    }
    ASSERT_TRUE(std::all_of(buffer.begin() + static_cast<std::ptrdiff_t>(written), buffer.end(),
                            [marker](Char c) { return c == marker; }))
        << shape << ": a unit past the result changed, input of " << input.size();
}

// The input's own storage as the buffer: the result is the same.
template <class Char>
void expectInPlace(const TextExport<Char>& fn, const std::basic_string<Char>& input,
                   const std::basic_string<Char>& expected)
{
    std::vector<Char> storage(std::max(input.size(), expected.size()) + 1, Char());
    std::copy(input.begin(), input.end(), storage.begin());
    unsigned int length = 0;
    const unsigned int capacity = static_cast<unsigned int>(storage.size());
    ASSERT_EQ(0, fn(storage.data(), storage.data(), capacity, &length));
    ASSERT_EQ(expected.size(), length) << "in place, input of " << input.size();
    ASSERT_TRUE(std::equal(expected.begin(), expected.end(), storage.begin())) << "in place";
}

// The input and the buffer in one storage, the buffer starting 1 to 8 units
// into the input and the input 1 to 8 units into the buffer, each with a
// roomy capacity and with one of exactly the result's length plus one: the
// code, the length and the result are those of a call with a buffer of its
// own.
template <class Char>
void expectOverlapsLikeSeparate(const TextExport<Char>& fn, const std::basic_string<Char>& input)
{
    const unsigned int roomy = static_cast<unsigned int>(input.size() * 16 + 64);
    const BufferCall<Char> separate = callWithBuffer<Char>(
        [&](Char* b, unsigned int c, unsigned int* l) { return fn(input.c_str(), b, c, l); },
        roomy);
    ASSERT_EQ(0, separate.code) << "separate buffer, input of " << input.size();
    const size_t units = std::max(input.size(), separate.result.size()) + 1;
    for (size_t shift = 1; shift <= 8; ++shift) {
        for (bool bufferInsideInput : {true, false}) {
            for (bool exact : {false, true}) {
                std::vector<Char> storage(shift + units + 8, static_cast<Char>('#'));
                Char* text = storage.data() + (bufferInsideInput ? 0 : shift);
                Char* buffer = storage.data() + (bufferInsideInput ? shift : 0);
                std::copy(input.begin(), input.end(), text);
                text[input.size()] = Char();
                const unsigned int capacity =
                    exact ? separate.length + 1
                          : static_cast<unsigned int>(storage.data() + storage.size() - buffer);
                unsigned int length = 0xDEAD;
                const int code = fn(text, buffer, capacity, &length);
                const std::string shape =
                    std::string(bufferInsideInput ? "buffer " : "input ") + std::to_string(shift) +
                    (bufferInsideInput ? " units into the input" : " units into the buffer") +
                    (exact ? ", exact capacity" : ", roomy capacity") + ", input of " +
                    std::to_string(input.size());
                ASSERT_EQ(0, code) << shape;
                ASSERT_EQ(separate.length, length) << shape;
                ASSERT_TRUE(std::equal(separate.result.begin(), separate.result.end(), buffer))
                    << shape;
                ASSERT_EQ(Char(), buffer[length]) << shape;
            }
        }
    }
}

template <class Char>
void expectAllShapes(const TextExport<Char>& fn, const std::basic_string<Char>& input,
                     const std::basic_string<Char>& expected)
{
    const unsigned int size = static_cast<unsigned int>(expected.size());
    const unsigned int roomy =
        static_cast<unsigned int>(std::max(input.size() * 3, expected.size()) + 64);
    expectCall(fn, input, expected, roomy, "roomy buffer");
    expectCall(fn, input, expected, size + 1, "exact buffer");
    expectCall(fn, input, expected, size, "one unit short");
    expectInPlace(fn, input, expected);
}

#endif  // ZEMBO_TESTS_ENCODE_CODECS_BUFFER_CALL_H

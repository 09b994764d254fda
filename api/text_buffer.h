// The text protocol of the exports: a finished result goes into a caller
// buffer of `capacity` units, with its length reported through an optional
// pointer.
#ifndef ZEMBO_API_TEXT_BUFFER_H
#define ZEMBO_API_TEXT_BUFFER_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "api/api_result.h"

namespace api {

// Stores the result's length (units, no terminator) when `length` is given,
// also when the buffer is too small. Returns BufferTooSmall and writes nothing
// when `capacity` does not exceed the length; InvalidArgument for a null
// buffer; otherwise copies every unit of the result (zero units included)
// and a terminator, and returns Ok.
template <class Char, class Size>
ApiResult copyToBuffer(const std::basic_string<Char>& result, Char* buffer, Size capacity,
                       Size* length)
{
    if (buffer == nullptr) {
        return InvalidArgument;
    }
    const Size size = static_cast<Size>(result.size());
    if (length != nullptr) {
        *length = size;
    }
    if (capacity <= size) {
        return BufferTooSmall;
    }
    if (size != 0) {
        std::memcpy(buffer, result.data(), result.size() * sizeof(Char));
    }
    buffer[size] = Char();
    return Ok;
}

namespace detail {

// True when the `inputBytes` bytes at `input` and the buffer share a byte;
// in 64 bits, so that no capacity a caller names can wrap the end.
template <class Char>
bool overlaps(const void* input, size_t inputBytes, const Char* buffer, unsigned int capacity)
{
    const uint64_t inputStart = reinterpret_cast<uintptr_t>(input);
    const uint64_t bufferStart = reinterpret_cast<uintptr_t>(buffer);
    return inputStart < bufferStart + uint64_t(capacity) * sizeof(Char) &&
           bufferStart < inputStart + inputBytes;
}

// The result built in a string of bound + 1 units, then copyToBuffer.
template <class Char, class Write>
ApiResult writeThroughString(size_t bound, Char* buffer, unsigned int capacity,
                             unsigned int* length, Write write)
{
    std::basic_string<Char> result(bound + 1, Char());
    result.resize(write(&result[0]));
    return copyToBuffer(result, buffer, capacity, length);
}

// The result written straight into a buffer known to have room for it and
// its terminator.
template <class Char, class Write>
ApiResult writeDirectly(Char* buffer, unsigned int* length, Write write)
{
    const unsigned int size = static_cast<unsigned int>(write(buffer));
    if (length != nullptr) {
        *length = size;
    }
    buffer[size] = Char();
    return Ok;
}

}  // namespace detail

// The same protocol for a result that `write(out)` puts straight at `out`,
// returning its length in units; it may write one unit past the result (the
// terminator's place) and never more. `bound` is the most units the result
// can have, `count()` gives its exact length without building it. Unless
// the buffer overlaps the `inputBytes` bytes at `input` (then the result is
// built in a string and handed to copyToBuffer), the result is written into
// the buffer itself, after count() has shown that it fits whenever the
// capacity does not exceed the bound. Either way the caller sees what
// copyToBuffer gives: the same result, length and code, and no unit of the
// buffer changes past the terminator, nor any when the call returns 3.
template <class Char, class Count, class Write>
ApiResult writeToBuffer(size_t bound, Count count, const void* input, size_t inputBytes,
                        Char* buffer, unsigned int capacity, unsigned int* length, Write write)
{
    if (buffer == nullptr) {
        return InvalidArgument;
    }
    if (detail::overlaps(input, inputBytes, buffer, capacity)) {
        return detail::writeThroughString(bound, buffer, capacity, length, write);
    }
    if (capacity <= bound) {
        const unsigned int size = static_cast<unsigned int>(count());
        if (length != nullptr) {
            *length = size;
        }
        if (capacity <= size) {
            return BufferTooSmall;
        }
    }
    return detail::writeDirectly(buffer, length, write);
}

// The same without a count, where counting costs about as much as building
// the result, or where building it has effects that every call must have
// (the AES keystream offset): a capacity that does not exceed the bound
// builds the result in a string first.
template <class Char, class Write>
ApiResult writeToBuffer(size_t bound, const void* input, size_t inputBytes, Char* buffer,
                        unsigned int capacity, unsigned int* length, Write write)
{
    if (buffer == nullptr) {
        return InvalidArgument;
    }
    if (capacity <= bound || detail::overlaps(input, inputBytes, buffer, capacity)) {
        return detail::writeThroughString(bound, buffer, capacity, length, write);
    }
    return detail::writeDirectly(buffer, length, write);
}

// The result of a codec description (encode/text_codecs.h) on `size` bytes
// at `text`, under writeToBuffer: an exact bound serves as the count, a
// codec that counts is counted, any other goes without a count.
template <class Codec, class Char>
ApiResult writeCodecToBuffer(const Codec& codec, const char* text, size_t size, Char* buffer,
                             unsigned int capacity, unsigned int* length)
{
    const size_t bound = codec.bound(text, size);
    const auto write = [&](Char* out) { return codec.write(text, size, out); };
    if constexpr (Codec::kExact) {
        return writeToBuffer(bound, [bound] { return bound; }, text, size, buffer, capacity,
                             length, write);
    } else if constexpr (Codec::kCounts) {
        return writeToBuffer(bound, [&] { return codec.count(text, size); }, text, size, buffer,
                             capacity, length, write);
    } else {
        return writeToBuffer(bound, text, size, buffer, capacity, length, write);
    }
}

}  // namespace api

#endif  // ZEMBO_API_TEXT_BUFFER_H

// The text protocol of the exports: a finished result goes into a caller
// buffer of `capacity` units, with its length reported through an optional
// pointer.
#ifndef ZEMBO_API_TEXT_BUFFER_H
#define ZEMBO_API_TEXT_BUFFER_H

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

}  // namespace api

#endif  // ZEMBO_API_TEXT_BUFFER_H

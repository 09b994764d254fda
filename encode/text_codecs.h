// The codecs that the text exports run on a caller's text in place, each
// described by what the buffer protocol needs of it:
//   bound(text, size)       the most units the result of `size` bytes at
//                           `text` can have; with kExact, exactly that many;
//   count(text, size)       with kCounts, the result's exact length, found
//                           at a fraction of the cost of building it;
//   write(text, size, out)  writes the result at `out`, which has room for
//                           bound + 1 units, and returns its length; it may
//                           write a unit just past the result, never more.
// A codec with neither flag is one where counting costs about as much as
// building the result, or where building it has effects that every call
// must have (the AES keystream offset).
#ifndef ZEMBO_ENCODE_TEXT_CODECS_H
#define ZEMBO_ENCODE_TEXT_CODECS_H

#include <cstddef>

#include "encode/aes_str.h"
#include "encode/base64.h"
#include "encode/hex.h"
#include "encode/url.h"

struct HexEncoding {
    static constexpr bool kExact = true;
    static constexpr bool kCounts = false;
    bool upper;
    size_t bound(const char*, size_t size) const { return size * 2; }
    size_t write(const char* text, size_t size, char* out) const
    {
        return binary_to_hex_into(reinterpret_cast<const unsigned char*>(text), size, upper, out);
    }
};

struct HexDecoding {
    static constexpr bool kExact = false;
    static constexpr bool kCounts = true;
    size_t bound(const char*, size_t size) const { return hex_to_binary_bound(size); }
    size_t count(const char* text, size_t size) const { return hex_to_binary_length(text, size); }
    size_t write(const char* text, size_t size, char* out) const
    {
        return hex_to_binary_into(text, size, out);
    }
};

struct Base64Encoding {
    static constexpr bool kExact = true;
    static constexpr bool kCounts = false;
    size_t bound(const char*, size_t size) const { return encode_base64_size(size); }
    size_t write(const char* text, size_t size, char* out) const
    {
        return encode_base64_into(reinterpret_cast<const unsigned char*>(text), size, out);
    }
};

struct Base64Decoding {
    static constexpr bool kExact = false;
    static constexpr bool kCounts = true;
    size_t bound(const char*, size_t size) const { return decode_base64_bound(size); }
    size_t count(const char* text, size_t size) const { return decode_base64_length(text, size); }
    size_t write(const char* text, size_t size, char* out) const
    {
        return decode_base64_into(text, size, out);
    }
};

// URL and form encodings, narrow or widened.
struct UrlEncoding {
    static constexpr bool kExact = true;
    static constexpr bool kCounts = false;
    size_t bound(const char* text, size_t size) const { return encode_url_size(text, size); }
    template <class Out>
    size_t write(const char* text, size_t size, Out* out) const
    {
        return encode_url_into(text, size, out);
    }
};

struct FormEncoding {
    static constexpr bool kExact = true;
    static constexpr bool kCounts = false;
    size_t bound(const char* text, size_t size) const { return encode_form_size(text, size); }
    template <class Out>
    size_t write(const char* text, size_t size, Out* out) const
    {
        return encode_form_into(text, size, out);
    }
};

// Decoding never lengthens the text.
struct UrlDecoding {
    static constexpr bool kExact = false;
    static constexpr bool kCounts = false;
    size_t bound(const char*, size_t size) const { return size; }
    size_t write(const char* text, size_t size, char* out) const
    {
        return decode_url_into(text, size, out);
    }
};

// One AES call's settings; `offset` is read and written as the AES string
// routines do.
struct AesSettings {
    int keyLength;
    const unsigned char* key;
    const unsigned char* iv;
    int mode;
    int* offset;
};

struct AesEncryption {
    static constexpr bool kExact = false;
    static constexpr bool kCounts = false;
    AesSettings aes;
    size_t bound(const char*, size_t size) const { return encode_aes_bound(size); }
    size_t write(const char* text, size_t size, char* out) const
    {
        return encode_aes_into(aes.keyLength, aes.key, aes.iv, text, size, aes.mode, aes.offset,
                               out);
    }
};

// Deciphering never lengthens the bytes.
struct AesDecryption {
    static constexpr bool kExact = false;
    static constexpr bool kCounts = false;
    AesSettings aes;
    size_t bound(const char*, size_t size) const { return size; }
    size_t write(const char* text, size_t size, char* out) const
    {
        return decode_aes_into(aes.keyLength, aes.key, aes.iv, text, size, aes.mode, aes.offset,
                               out);
    }
};

#endif  // ZEMBO_ENCODE_TEXT_CODECS_H

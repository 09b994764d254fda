// Gzip, zlib and raw deflate over zlib: a view that inflates response
// bodies, and whole-buffer and whole-file routines.
#ifndef ZEMBO_UTIL_GZIP_H
#define ZEMBO_UTIL_GZIP_H

#include <cstdio>
#include <string>

namespace util {

// True when length exceeds 18 and the data starts with the gzip magic
// 0x1F 0x8B.
bool isGzipData(const unsigned char* data, unsigned int length);

// The little-endian value of the last four bytes (a gzip member's ISIZE,
// the uncompressed length modulo 2^32). length must be at least 4.
unsigned int gzipOriginalSize(const unsigned char* data, unsigned int length);

// Memory inflation. *room holds the output buffer's size on entry and the
// bytes produced on success. The output is cut at the room, input beyond
// inputLength is never read, and the call also succeeds when the input ends
// before the stream does (yielding what was inflated so far). Returns 0, or
// -1 when the stream cannot be started, the data is bad (or asks for a
// dictionary), ending the stream fails, room is null, or a needed buffer is
// null; *room is then unchanged.
int inflateRaw(const unsigned char* input, unsigned int inputLength, unsigned char* output,
               unsigned int* room);   // raw deflate
int inflateGzip(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                unsigned int* room);  // zlib or gzip, told apart by the header
int inflateZlib(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                unsigned int* room);  // zlib

// Memory deflation at the default level. *room holds the output buffer's
// size on entry and the bytes produced on success (0). Returns -1 for a null
// or empty input, a null room, a failed start or end, or when the finished
// stream does not fit; a positive count of input bytes not consumed when the
// room filled up before the input was read.
int deflateRaw(const unsigned char* input, unsigned int inputLength, unsigned char* output,
               unsigned int* room);   // raw deflate
int deflateGzip(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                unsigned int* room);  // gzip
int deflateZlib(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                unsigned int* room);  // zlib

// Deflates the rest of input into output as one zlib stream at level.
// Returns Z_OK, Z_ERRNO for a read or write error, or the start's zlib
// result (Z_STREAM_ERROR for a bad level).
int deflateFile(std::FILE* input, std::FILE* output, int level);

// Inflates the zlib stream of input into output. Returns Z_OK when the
// stream end was reached, Z_DATA_ERROR for bad data or an input that ends
// first (also an empty one), Z_MEM_ERROR, Z_ERRNO for a read or write error,
// or the start's zlib result.
int inflateFile(std::FILE* input, std::FILE* output);

// A view of bytes that the caller keeps alive and unchanged while it is used.
class GZip {
public:
    // Views the string's bytes.
    explicit GZip(const std::string& data);

    // Views length bytes at data (data may be null only with length 0).
    GZip(const unsigned char* data, unsigned int length);

    // The announced uncompressed size (ISIZE) of gzip data, else 0.
    unsigned int getOriginalSize() const;

    // Inflates the whole view (gzip, or zlib told by its header; gzip members
    // one after another are joined) into out, growing out as data arrives.
    // True only when every member reaches its stream end with its check
    // value and length confirmed and no byte is left over; an empty view
    // gives an empty out and true. On false out is empty.
    bool decompress(std::string& out) const;

    // inflateGzip of the view into output; true on 0, *room then holds the
    // bytes produced.
    bool decompress(unsigned char* output, unsigned int* room) const;

    // Deflates the view into out in the gzip format. False, with out empty,
    // for an empty view.
    bool compress(std::string& out) const;

    // deflateGzip of the view into output; true on 0, *room then holds the
    // bytes produced.
    bool compress(unsigned char* output, unsigned int* room) const;

private:
    const unsigned char* m_pBuf;
    unsigned int m_nLen;
};

}  // namespace util

#endif  // ZEMBO_UTIL_GZIP_H

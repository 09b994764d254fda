#include "external/util/gzip.h"

#include <zlib.h>

#include <algorithm>
#include <cassert>
#include <cstdint>
#include <memory>

namespace util {

namespace {

enum class Format { Raw, Gzip, Zlib };

const int kChunk = 16384;
const unsigned int kInflateStep = 65536;  // output added per call when inflating into a string
const std::uint64_t kTrustedRatio = 16;    // reserved at most this many times the input
const std::uint64_t kMostReserved = 256u * 1024 * 1024;

int startInflate(z_stream* stream, Format format)
{
    switch (format) {
    case Format::Raw:
        return inflateInit2(stream, -15);
    case Format::Gzip:
        return inflateInit2(stream, 15 + 32);
    default:
        return inflateInit(stream);
    }
}

int startDeflate(z_stream* stream, Format format)
{
    switch (format) {
    case Format::Raw:
        return deflateInit2(stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8,
                            Z_DEFAULT_STRATEGY);
    case Format::Gzip:
        return deflateInit2(stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8,
                            Z_DEFAULT_STRATEGY);
    default:
        return deflateInit(stream, Z_DEFAULT_COMPRESSION);
    }
}

// One run of the byte-by-byte loop's work on a started stream, done in bulk
// where that cannot change the result. That loop hands zlib one input byte
// and one byte of room per call and stops after the call that takes the last
// input byte or fills the room. What that last call still produces depends on
// how the earlier calls were grouped; but a call that leaves one of its two
// bytes unused, or copies a byte out of a stored block, ends where every such
// grouping ends a call. So the bulk of the stream runs with holdIn input
// bytes and holdOut bytes of room held back and the rest byte by byte, and
// the run counts only when such a call came before the last one, or when the
// stream ended or failed inside both limits (every grouping gets there).
// Returns whether the run counts; result is inflate's last result.
bool runInflate(z_stream& stream, uLong inputLength, uLong capacity, uLong holdIn,
                uLong holdOut, int& result)
{
    result = Z_OK;
    const uLong bulkIn = inputLength > holdIn ? inputLength - holdIn : 0;
    const uLong bulkOut = capacity > holdOut ? capacity - holdOut : 0;
    while (stream.total_in < bulkIn && stream.total_out < bulkOut) {
        stream.avail_in = static_cast<uInt>(bulkIn - stream.total_in);
        stream.avail_out = static_cast<uInt>(bulkOut - stream.total_out);
        result = inflate(&stream, Z_NO_FLUSH);
        if (result == Z_BUF_ERROR) {  // no progress possible: go on byte by byte
            result = Z_OK;
            break;
        }
        if (result != Z_OK) {
            return true;  // ended or failed inside both limits
        }
    }
    bool aligned = stream.total_in == 0 && stream.total_out == 0;
    while (result == Z_OK && stream.total_out < capacity && stream.total_in < inputLength) {
        const long mark = inflateMark(&stream);
        if ((mark >> 16) == -1 && (mark & 0xFFFF) != 0) {
            aligned = true;  // inside a stored block: each copied byte is a call of its own
        }
        const bool alignedBefore = aligned;
        const uLong inBefore = stream.total_in;
        const uLong outBefore = stream.total_out;
        stream.avail_in = 1;
        stream.avail_out = 1;
        result = inflate(&stream, Z_NO_FLUSH);
        if (result != Z_OK || stream.total_out >= capacity || stream.total_in >= inputLength) {
            return alignedBefore || (result != Z_OK && stream.total_in < inputLength &&
                                     stream.total_out < capacity);
        }
        if ((stream.total_in - inBefore) + (stream.total_out - outBefore) < 2) {
            aligned = true;
        }
    }
    return true;
}

// Gives the result of feeding zlib one input byte and one byte of room per
// call: the output is cut exactly at the room, and nothing past the input
// length is read. Most of the work is done in large calls (see runInflate);
// a run that cannot vouch for its tail is repeated with more held back, at
// worst byte by byte from the start.
int inflateMemory(Format format, const unsigned char* input, unsigned int inputLength,
                  unsigned char* output, unsigned int* room)
{
    if (room == nullptr || (input == nullptr && inputLength != 0) ||
        (output == nullptr && *room != 0)) {
        return -1;
    }
    uLong holdIn = 16;
    uLong holdOut = 16;
    for (;;) {
        z_stream stream = {};
        stream.next_in = const_cast<Bytef*>(input);
        stream.next_out = output;
        if (startInflate(&stream, format) != Z_OK) {
            return -1;
        }
        int result = Z_OK;
        const bool counts = runInflate(stream, inputLength, *room, holdIn, holdOut, result);
        if (!counts) {
            inflateEnd(&stream);
            holdIn = holdIn > inputLength ? holdIn : holdIn * 16;
            holdOut = holdOut > *room ? holdOut : holdOut * 16;
            continue;
        }
        if (result != Z_OK && result != Z_STREAM_END) {
            inflateEnd(&stream);
            return -1;
        }
        if (inflateEnd(&stream) != Z_OK) {
            return -1;
        }
        *room = static_cast<unsigned int>(stream.total_out);
        return 0;
    }
}

int deflateMemory(Format format, const unsigned char* input, unsigned int inputLength,
                  unsigned char* output, unsigned int* room)
{
    if (input == nullptr || inputLength == 0 || room == nullptr ||
        (output == nullptr && *room != 0)) {
        return -1;
    }
    z_stream stream = {};
    if (startDeflate(&stream, format) != Z_OK) {
        return -1;
    }
    stream.next_in = const_cast<Bytef*>(input);
    stream.avail_in = inputLength;
    stream.next_out = output;
    stream.avail_out = *room;
    while (stream.avail_in > 0 && stream.total_out < *room) {
        if (deflate(&stream, Z_NO_FLUSH) != Z_OK) {
            deflateEnd(&stream);
            return -1;
        }
    }
    if (stream.avail_in > 0) {
        const int left = static_cast<int>(stream.avail_in);
        deflateEnd(&stream);
        return left;
    }
    int result = Z_OK;
    do {
        result = deflate(&stream, Z_FINISH);
    } while (result == Z_OK);
    if (result != Z_STREAM_END) {
        deflateEnd(&stream);
        return -1;
    }
    if (deflateEnd(&stream) != Z_OK) {
        return -1;
    }
    *room = static_cast<unsigned int>(stream.total_out);
    return 0;
}

// Writes what the last call produced into the chunk; false on a short write.
bool writeChunk(std::FILE* output, const unsigned char* chunk, const z_stream& stream)
{
    const std::size_t produced = kChunk - stream.avail_out;
    return std::fwrite(chunk, 1, produced, output) == produced && !std::ferror(output);
}

}  // namespace

bool isGzipData(const unsigned char* data, unsigned int length)
{
    return data != nullptr && length > 18 && data[0] == 0x1F && data[1] == 0x8B;
}

unsigned int gzipOriginalSize(const unsigned char* data, unsigned int length)
{
    const unsigned char* end = data + length;
    return static_cast<unsigned int>(end[-4]) | static_cast<unsigned int>(end[-3]) << 8 |
           static_cast<unsigned int>(end[-2]) << 16 | static_cast<unsigned int>(end[-1]) << 24;
}

int inflateRaw(const unsigned char* input, unsigned int inputLength, unsigned char* output,
               unsigned int* room)
{
    return inflateMemory(Format::Raw, input, inputLength, output, room);
}

int inflateGzip(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                unsigned int* room)
{
    return inflateMemory(Format::Gzip, input, inputLength, output, room);
}

int inflateZlib(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                unsigned int* room)
{
    return inflateMemory(Format::Zlib, input, inputLength, output, room);
}

int deflateRaw(const unsigned char* input, unsigned int inputLength, unsigned char* output,
               unsigned int* room)
{
    return deflateMemory(Format::Raw, input, inputLength, output, room);
}

int deflateGzip(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                unsigned int* room)
{
    return deflateMemory(Format::Gzip, input, inputLength, output, room);
}

int deflateZlib(const unsigned char* input, unsigned int inputLength, unsigned char* output,
                unsigned int* room)
{
    return deflateMemory(Format::Zlib, input, inputLength, output, room);
}

int deflateFile(std::FILE* input, std::FILE* output, int level)
{
    unsigned char in[kChunk];
    unsigned char out[kChunk];
    z_stream stream = {};
    int result = deflateInit(&stream, level);
    if (result != Z_OK) {
        return result;
    }
    int flush = Z_NO_FLUSH;
    do {
        stream.avail_in = static_cast<uInt>(std::fread(in, 1, kChunk, input));
        if (std::ferror(input)) {
            deflateEnd(&stream);
            return Z_ERRNO;
        }
        flush = std::feof(input) ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = in;
        do {
            stream.avail_out = kChunk;
            stream.next_out = out;
            result = deflate(&stream, flush);
            assert(result != Z_STREAM_ERROR);
            if (!writeChunk(output, out, stream)) {
                deflateEnd(&stream);
                return Z_ERRNO;
            }
        } while (stream.avail_out == 0);
        assert(stream.avail_in == 0);
    } while (flush != Z_FINISH);
    assert(result == Z_STREAM_END);
    deflateEnd(&stream);
    return Z_OK;
}

int inflateFile(std::FILE* input, std::FILE* output)
{
    unsigned char in[kChunk];
    unsigned char out[kChunk];
    z_stream stream = {};
    int result = inflateInit(&stream);
    if (result != Z_OK) {
        return result;
    }
    do {
        stream.avail_in = static_cast<uInt>(std::fread(in, 1, kChunk, input));
        if (std::ferror(input)) {
            inflateEnd(&stream);
            return Z_ERRNO;
        }
        if (stream.avail_in == 0) {
            break;
        }
        stream.next_in = in;
        do {
            stream.avail_out = kChunk;
            stream.next_out = out;
            result = inflate(&stream, Z_NO_FLUSH);
            assert(result != Z_STREAM_ERROR);
            if (result == Z_NEED_DICT) {
                result = Z_DATA_ERROR;
            }
            if (result == Z_DATA_ERROR || result == Z_MEM_ERROR) {
                inflateEnd(&stream);
                return result;
            }
            if (!writeChunk(output, out, stream)) {
                inflateEnd(&stream);
                return Z_ERRNO;
            }
        } while (stream.avail_out == 0);
    } while (result != Z_STREAM_END);
    inflateEnd(&stream);
    return result == Z_STREAM_END ? Z_OK : Z_DATA_ERROR;
}

GZip::GZip(const std::string& data)
    : m_pBuf(reinterpret_cast<const unsigned char*>(data.data())),
      m_nLen(static_cast<unsigned int>(data.size()))
{
    assert(m_pBuf != 0);
}

GZip::GZip(const unsigned char* data, unsigned int length) : m_pBuf(data), m_nLen(length)
{
    assert(m_pBuf != 0 || length == 0);
}

unsigned int GZip::getOriginalSize() const
{
    return isGzipData(m_pBuf, m_nLen) ? gzipOriginalSize(m_pBuf, m_nLen) : 0;
}

bool GZip::decompress(std::string& out) const
{
    out.clear();
    if (m_nLen == 0) {
        return true;
    }
    z_stream stream = {};
    stream.next_in = const_cast<Bytef*>(m_pBuf);
    stream.avail_in = m_nLen;
    if (inflateInit2(&stream, 15 + 32) != Z_OK) {
        return false;
    }
    bool complete = false;
    try {
        // Room for the announced size, but never more than a generous ratio
        // of the bytes that really arrived: the trailer is not trusted.
        const std::uint64_t likely = std::min<std::uint64_t>(
            getOriginalSize(), static_cast<std::uint64_t>(m_nLen) * kTrustedRatio);
        out.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(likely, kMostReserved)));
        std::unique_ptr<char[]> step(new char[kInflateStep]);
        for (;;) {
            stream.next_out = reinterpret_cast<Bytef*>(step.get());
            stream.avail_out = kInflateStep;
            const int result = inflate(&stream, Z_NO_FLUSH);
            out.append(step.get(), kInflateStep - stream.avail_out);
            if (result == Z_STREAM_END) {
                if (stream.avail_in == 0) {
                    complete = true;
                    break;
                }
                if (inflateReset(&stream) != Z_OK) {  // the next member follows
                    break;
                }
            } else if (result != Z_OK) {
                break;  // bad data, or the input ended before the stream did
            }
        }
    } catch (...) {
        inflateEnd(&stream);
        out.clear();
        throw;
    }
    inflateEnd(&stream);
    if (!complete) {
        out.clear();
    }
    return complete;
}

bool GZip::decompress(unsigned char* output, unsigned int* room) const
{
    return inflateGzip(m_pBuf, m_nLen, output, room) == 0;
}

bool GZip::compress(std::string& out) const
{
    out.clear();
    // zlib's bound for its own 6-byte wrapper, plus the 12 more of gzip's.
    const std::uint64_t bound = static_cast<std::uint64_t>(compressBound(m_nLen)) + 12;
    if (m_nLen == 0 || bound > 0xFFFFFFFFu) {
        return false;
    }
    unsigned int room = static_cast<unsigned int>(bound);
    std::string buffer(room, '\0');
    if (deflateGzip(m_pBuf, m_nLen, reinterpret_cast<unsigned char*>(&buffer[0]), &room) != 0) {
        return false;
    }
    buffer.resize(room);
    out.swap(buffer);
    return true;
}

bool GZip::compress(unsigned char* output, unsigned int* room) const
{
    return deflateGzip(m_pBuf, m_nLen, output, room) == 0;
}

}  // namespace util

#include "system/zip_read_cache.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "iowin32.h"

namespace ZipKit {

namespace {

// Bytes read into a window at a time; a read at least this large goes
// straight to the file.
constexpr uLong kWindow = 16 * 1024;

struct Window {
    ZPOS64_T start = 0;
    std::vector<unsigned char> bytes;
    unsigned long long used = 0;  // when it last served a read
};

struct CachedFile {
    zlib_filefunc64_def plain;
    voidpf file = nullptr;
    ZPOS64_T position = 0;
    unsigned long long reads = 0;
    Window windows[2];
};

// The window that holds the byte at the file's position, or null.
Window* holding(CachedFile* cached)
{
    for (Window& window : cached->windows) {
        if (cached->position >= window.start &&
            cached->position < window.start + window.bytes.size()) {
            return &window;
        }
    }
    return nullptr;
}

// Reads `size` bytes at the file's position from the file itself; the
// number read.
uLong readPlain(CachedFile* cached, void* buffer, uLong size)
{
    if (cached->plain.zseek64_file(cached->plain.opaque, cached->file, cached->position,
                                   ZLIB_FILEFUNC_SEEK_SET) != 0) {
        return 0;
    }
    return cached->plain.zread_file(cached->plain.opaque, cached->file, buffer, size);
}

voidpf ZCALLBACK openCached(voidpf, const void* path, int mode)
{
    if ((mode & ZLIB_FILEFUNC_MODE_READWRITEFILTER) != ZLIB_FILEFUNC_MODE_READ) {
        return nullptr;
    }
    CachedFile* cached = new CachedFile;
    fill_win32_filefunc64W(&cached->plain);
    cached->file = cached->plain.zopen64_file(cached->plain.opaque, path, mode);
    if (cached->file == nullptr) {
        delete cached;
        return nullptr;
    }
    return cached;
}

uLong ZCALLBACK readCached(voidpf, voidpf stream, void* buffer, uLong size)
{
    CachedFile* cached = static_cast<CachedFile*>(stream);
    unsigned char* out = static_cast<unsigned char*>(buffer);
    uLong done = 0;
    while (done < size) {
        Window* window = holding(cached);
        if (window == nullptr && size - done >= kWindow) {
            const uLong got = readPlain(cached, out + done, size - done);
            done += got;
            cached->position += got;
            break;
        }
        if (window == nullptr) {
            // The window used least recently takes the bytes from here on.
            window = std::min_element(std::begin(cached->windows), std::end(cached->windows),
                                      [](const Window& a, const Window& b) {
                                          return a.used < b.used;
                                      });
            window->bytes.resize(kWindow);
            window->bytes.resize(readPlain(cached, window->bytes.data(), kWindow));
            window->start = cached->position;
            if (window->bytes.empty()) {
                break;
            }
        }
        window->used = ++cached->reads;
        const size_t at = static_cast<size_t>(cached->position - window->start);
        const size_t part = std::min<size_t>(size - done, window->bytes.size() - at);
        std::memcpy(out + done, window->bytes.data() + at, part);
        done += static_cast<uLong>(part);
        cached->position += part;
    }
    return done;
}

uLong ZCALLBACK writeNothing(voidpf, voidpf, const void*, uLong)
{
    return 0;
}

ZPOS64_T ZCALLBACK tellCached(voidpf, voidpf stream)
{
    return static_cast<CachedFile*>(stream)->position;
}

long ZCALLBACK seekCached(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    CachedFile* cached = static_cast<CachedFile*>(stream);
    switch (origin) {
    case ZLIB_FILEFUNC_SEEK_SET:
        cached->position = offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_CUR:
        cached->position += offset;
        return 0;
    case ZLIB_FILEFUNC_SEEK_END:
        if (cached->plain.zseek64_file(cached->plain.opaque, cached->file, offset,
                                       ZLIB_FILEFUNC_SEEK_END) != 0) {
            return -1;
        }
        cached->position = cached->plain.ztell64_file(cached->plain.opaque, cached->file);
        return 0;
    default:
        return -1;
    }
}

int ZCALLBACK closeCached(voidpf, voidpf stream)
{
    CachedFile* cached = static_cast<CachedFile*>(stream);
    const int result = cached->plain.zclose_file(cached->plain.opaque, cached->file);
    delete cached;
    return result;
}

int ZCALLBACK errorCached(voidpf, voidpf stream)
{
    CachedFile* cached = static_cast<CachedFile*>(stream);
    return cached->plain.zerror_file(cached->plain.opaque, cached->file);
}

}  // namespace

void fillCachedReadFunctions(zlib_filefunc64_def* functions)
{
    functions->zopen64_file = openCached;
    functions->zread_file = readCached;
    functions->zwrite_file = writeNothing;
    functions->ztell64_file = tellCached;
    functions->zseek64_file = seekCached;
    functions->zclose_file = closeCached;
    functions->zerror_file = errorCached;
    functions->opaque = nullptr;
}

}  // namespace ZipKit

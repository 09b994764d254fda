// Gzip, zlib and raw deflate over zlib: memory and file routines and the
// view that inflates response bodies.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdio>
#include <cstdint>
#include <string>
#include <vector>

#include "external/util/gzip.h"
#include "external/util/win32.h"

namespace {

using Bytes = std::string;

// zlib works on unsigned bytes. The pointer is good as long as the string lives and is not
// changed.
const unsigned char* bytes(const Bytes& b)
{
    return reinterpret_cast<const unsigned char*>(b.data());
}

unsigned int size(const Bytes& b)
{
    return static_cast<unsigned int>(b.size());
}

// deflate of the whole input with the given window bits (-15 raw, 15 zlib,
// 31 gzip).
Bytes deflated(const Bytes& data, int windowBits)
{
    // Zeroed, so the allocator fields are null and zlib uses its own.
    z_stream s = {};
    deflateInit2(&s, Z_DEFAULT_COMPRESSION, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY);
    // deflateBound covers the worst case for a single deflate call, so Z_FINISH completes the
    // stream at once and no loop is needed.
    Bytes out(deflateBound(&s, size(data)) + 32, '\0');
    s.next_in = const_cast<Bytef*>(bytes(data));
    s.avail_in = size(data);
    s.next_out = reinterpret_cast<Bytef*>(&out[0]);
    s.avail_out = size(out);
    deflate(&s, Z_FINISH);
    out.resize(s.total_out);
    deflateEnd(&s);
    return out;
}

// Adding 16 to the window bits asks for a gzip wrapper, so 31 is 15 + 16; a negative value leaves
// out header and trailer.
Bytes gzipOf(const Bytes& data) { return deflated(data, 31); }
Bytes zlibOf(const Bytes& data) { return deflated(data, 15); }
Bytes rawOf(const Bytes& data) { return deflated(data, -15); }

// Text with repeats, noise, and a long run at the end, so that streams end
// in the middle of a long match as well as of literals.
Bytes sample(std::size_t length)
{
    // The result is 600 bytes longer than length: sample(3000) holds 3600. The fixed seed gives
    // the same data on each run.
    Bytes data;
    std::uint32_t seed = 12345;
    while (data.size() < length) {
        seed = seed * 1103515245u + 12345u;
        // About one draw in three adds the 44-byte phrase, the others a single byte.
        if (seed % 3 == 0) {
            data += "the quick brown fox jumps over the lazy dog ";
        } else {
            data += static_cast<char>(seed >> 16);
        }
    }
    // The last phrase may have run past length.
    data.resize(length);
    return data + Bytes(600, 'x');
}

// A gzip stream ends with a CRC-32 and then the size of the plain data, each four bytes with the
// lowest first. This replaces the size: 0x40000000 is written as 00 00 00 40.
Bytes withTrailerSize(Bytes gz, std::uint32_t isize)
{
    for (int i = 0; i < 4; ++i) {
        gz[gz.size() - 4 + i] = static_cast<char>(isize >> (8 * i));
    }
    return gz;
}

Bytes withBadCrc(Bytes gz)
{
    // The CRC begins eight bytes before the end. XOR with a value other than zero is sure to
    // change the byte.
    gz[gz.size() - 8] = static_cast<char>(gz[gz.size() - 8] ^ 0x55);
    return gz;
}

// The straightforward loop: one input byte and one byte of room per call.
int referenceInflate(int windowBits, const Bytes& input, Bytes& output, unsigned int room)
{
    output.assign(room, '\0');
    z_stream s = {};
    s.next_in = const_cast<Bytef*>(bytes(input));
    s.next_out = reinterpret_cast<Bytef*>(&output[0]);
    // inflateInit expects a zlib header, with window bits 15.
    const int start = windowBits == 0 ? inflateInit(&s) : inflateInit2(&s, windowBits);
    if (start != Z_OK) {
        return -1;
    }
    // Running out of input or room is a success with what came out so far. A bad CRC is therefore
    // an error when room is left, but goes unseen when the room fills with the last data byte,
    // before the trailer is read.
    while (s.total_out < room && s.total_in < input.size()) {
        s.avail_in = 1;
        s.avail_out = 1;
        const int result = inflate(&s, Z_NO_FLUSH);
        // Ends at the first stream, so a second gzip member is ignored.
        if (result == Z_STREAM_END) {
            break;
        }
        if (result != Z_OK) {
            inflateEnd(&s);
            return -1;
        }
    }
    if (inflateEnd(&s) != Z_OK) {
        return -1;
    }
    output.resize(s.total_out);
    return 0;
}

using InflateFn = int (*)(const unsigned char*, unsigned int, unsigned char*, unsigned int*);

// An inflater under test with the window bits that make the reference accept the same input. The
// function's last argument holds the room on entry and the bytes produced on return.
struct Format {
    const char* name;
    InflateFn inflate;
    int windowBits;  // for the reference; 0 = inflateInit
};

// 47 is 15 + 32, which lets zlib tell gzip from zlib by the header, so the gzip routine takes
// both. The order matters, as the test that cuts streams picks entries by index.
const Format kFormats[] = {
    {"gzip", util::inflateGzip, 47},
    {"zlib", util::inflateZlib, 0},
    {"raw", util::inflateRaw, -15},
};

// Compares the library's loop with the reference for one input and room.
void expectSameAsReference(const Format& format, const Bytes& input, unsigned int room,
                           const std::string& what)
{
    Bytes expected;
    const int expectedResult = referenceInflate(format.windowBits, input, expected, room);
    // Eight marker bytes follow the room, so a write past it shows.
    Bytes actual(room + 8, '\x7f');
    unsigned int produced = room;
    const int result = format.inflate(bytes(input), size(input),
                                      reinterpret_cast<unsigned char*>(&actual[0]), &produced);
    // A failed ASSERT leaves this helper but not the loops that call it.
    ASSERT_EQ(expectedResult, result) << format.name << ": " << what << ", room " << room;
    if (result == 0) {
        ASSERT_EQ(expected.size(), produced) << format.name << ": " << what << ", room " << room;
        ASSERT_EQ(expected, actual.substr(0, produced)) << format.name << ": " << what;
        ASSERT_EQ(Bytes(8, '\x7f'), actual.substr(room)) << "wrote past the room: " << what;
    } else {
        // On failure the caller's size must keep its value, and the output is not compared.
        ASSERT_EQ(room, produced) << "room changed on failure: " << what;
    }
}

TEST(GzipMemory, InflationMatchesTheByteByByteLoopOnTheTable)
{
    const Bytes data = sample(3000);
    const Bytes gz = gzipOf(data);
    const Bytes zl = zlibOf(data);
    const struct {
        Bytes input;
        const char* why;
    } inputs[] = {
        {gz, "valid gzip"},
        {gz.substr(0, gz.size() / 2), "gzip cut short"},
        {gz.substr(0, gz.size() - 3), "gzip cut in the trailer"},
        {gz + gzipOf("second member"), "two members"},
        {withBadCrc(gz), "bad CRC"},
        {zl, "zlib instead of gzip"},
        {rawOf(data), "raw deflate"},
        {Bytes("\x1f\x8b\x08garbage follows here, not deflate"), "garbage after a gzip magic"},
        {Bytes("plain text, no header"), "garbage"},
        {Bytes(), "empty"},
    };
    const unsigned int full = size(data);
    // With 3600 bytes of data the rooms include 3599, 3600 and 3601. One byte of spare room is
    // what lets the inflater go on into the trailer, so the bad CRC passes at 3600 and fails at
    // 3601.
    const unsigned int rooms[] = {0, 1, 2, 100, full - 1, full, full + 1, 3 * full};
    for (const Format& format : kFormats) {
        for (const auto& in : inputs) {
            for (unsigned int room : rooms) {
                expectSameAsReference(format, in.input, room, in.why);
            }
        }
    }
}

TEST(GzipMemory, InflationMatchesTheByteByByteLoopAtEveryCut)
{
    const Bytes data = sample(700);
    Bytes noise(400, '\0');
    std::uint32_t seed = 3;
    for (char& c : noise) {
        seed = seed * 1664525u + 1013904223u;
        // The high byte is used because the low bits of such a generator repeat after short
        // periods and would compress.
        c = static_cast<char>(seed >> 24);
    }
    const Bytes text = "short text coded with the fixed tables, one byte per letter";
    const struct {
        const Format& format;
        Bytes plain;
        Bytes stream;
    } streams[] = {
        {kFormats[0], data, gzipOf(data)},
        {kFormats[1], data, zlibOf(data)},
        {kFormats[2], data, rawOf(data)},
        {kFormats[0], noise, gzipOf(noise)},  // stored blocks
        {kFormats[2], noise, rawOf(noise)},
        {kFormats[0], text, gzipOf(text)},    // fixed codes
        {kFormats[2], text, rawOf(text)},
    };
    for (const auto& s : streams) {
        // Runs from the empty input up to and including the whole stream. For 1300 bytes of data
        // the rooms are 1310, 1300 and 650, so either the input or the room can run out first.
        for (std::size_t cut = 0; cut <= s.stream.size(); ++cut) {
            const Bytes input = s.stream.substr(0, cut);
            for (unsigned int room : {size(s.plain) + 10, size(s.plain), size(s.plain) / 2}) {
                expectSameAsReference(s.format, input, room, "cut at " + std::to_string(cut));
            }
        }
    }
}

TEST(GzipMemory, NeverReadsPastTheInputLength)
{
    const Bytes data = sample(2000);
    const Bytes gz = gzipOf(data);
    // Only the first half is handed over; the rest is corrupted and must not
    // be looked at.
    Bytes input = gz;
    // Reading on into these bytes would change the output or cause an error, either of which the
    // comparison shows.
    for (std::size_t i = gz.size() / 2; i < input.size(); ++i) {
        input[i] = '\xAA';
    }
    Bytes expected;
    // 10000 is more than the 2600 bytes of data, so the input is what runs out. A cut stream is
    // still a success here, with the part that could be inflated.
    ASSERT_EQ(0, referenceInflate(47, gz.substr(0, gz.size() / 2), expected, 10000));
    Bytes out(10000, '\0');
    unsigned int room = size(out);
    ASSERT_EQ(0, util::inflateGzip(bytes(input), size(gz) / 2,
                                   reinterpret_cast<unsigned char*>(&out[0]), &room));
    EXPECT_EQ(expected, out.substr(0, room));
}

// The deflaters return 0 when the stream is complete, a positive count of unread input when the
// room fills first, and -1 for null or empty input or when the input was taken but the end of the
// stream does not fit.
TEST(GzipMemory, DeflationResults)
{
    const Bytes text = sample(5000);
    unsigned char out[64];
    unsigned int room = sizeof out;
    EXPECT_EQ(-1, util::deflateRaw(nullptr, 10, out, &room)) << "null input";
    EXPECT_EQ(-1, util::deflateRaw(bytes(text), 0, out, &room)) << "empty input";
    EXPECT_EQ(sizeof out, room);

    Bytes noise(100000, '\0');
    std::uint32_t seed = 7;
    for (char& c : noise) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    // The size argument is both input and output, so it is set again before the next call.
    room = sizeof out;
    const int left = util::deflateRaw(bytes(noise), size(noise), out, &room);
    EXPECT_GT(left, 0) << "room filled while input remained: the unconsumed count";
    EXPECT_LE(left, static_cast<int>(noise.size()));

    unsigned char tiny[2];
    room = sizeof tiny;
    // zlib takes the ten bytes into its own state before any output is due, so no input is left to
    // count although two bytes cannot hold the stream.
    EXPECT_EQ(-1, util::deflateRaw(bytes(text), 10, tiny, &room))
        << "input consumed, finished stream does not fit";

    using DeflateFn = int (*)(const unsigned char*, unsigned int, unsigned char*, unsigned int*);
    const struct {
        DeflateFn deflate;
        InflateFn inflate;
    } pairs[] = {
        {util::deflateRaw, util::inflateRaw},
        {util::deflateGzip, util::inflateGzip},
        {util::deflateZlib, util::inflateZlib},
        {util::deflateZlib, util::inflateGzip},
    };
    for (const auto& p : pairs) {
        // As large as the plain text, which is enough because the repeated phrases compress.
        Bytes packed(text.size(), '\0');
        unsigned int packedSize = size(packed);
        ASSERT_EQ(0, p.deflate(bytes(text), size(text),
                               reinterpret_cast<unsigned char*>(&packed[0]), &packedSize));
        Bytes back(text.size(), '\0');
        unsigned int backSize = size(back);
        ASSERT_EQ(0, p.inflate(bytes(packed), packedSize,
                               reinterpret_cast<unsigned char*>(&back[0]), &backSize));
        EXPECT_EQ(text, back.substr(0, backSize));
    }
}

TEST(GzipView, RecognisesGzipAndReadsTheAnnouncedSize)
{
    // Joined from two strings because a hex escape runs on over hex digits: an a right after \x8b
    // would become part of it. 18 bytes is a bare gzip header of 10 and trailer of 8, and data
    // must be longer than that to be recognised.
    const Bytes magic18 = "\x1f\x8b" + Bytes(16, 'a');
    EXPECT_FALSE(util::isGzipData(bytes(magic18), size(magic18)));
    const Bytes magic19 = magic18 + "a";
    EXPECT_TRUE(util::isGzipData(bytes(magic19), size(magic19)));
    const Bytes other19 = "\x1f\x8c" + Bytes(17, 'a');
    EXPECT_FALSE(util::isGzipData(bytes(other19), size(other19)));

    const Bytes data = sample(1234);
    // Read from the last four bytes of the stream: 1834 for sample(1234), without inflating
    // anything.
    EXPECT_EQ(data.size(), util::GZip(gzipOf(data)).getOriginalSize());
    // A zlib stream carries no such size, so 0 stands for unknown.
    EXPECT_EQ(0u, util::GZip(zlibOf(data)).getOriginalSize());
    // The announced size is returned as it stands, so it is no proof of how much data there is.
    EXPECT_EQ(0xFFFFFFFFu, util::GZip(withTrailerSize(gzipOf(data), 0xFFFFFFFFu)).getOriginalSize());
}

// This form is stricter than the memory routines: a cut stream, a bad checksum or trailing bytes
// fail instead of giving a part. The announced size must match exactly, so for 4600 bytes both
// 4599 and 4601 are refused.
TEST(GzipView, BodyIsDeliveredOnlyWhenItInflatesCompletely)
{
    const Bytes data = sample(4000);
    const Bytes gz = gzipOf(data);
    const Bytes big = Bytes(10 * 1024 * 1024, 'z') + data;
    const struct {
        Bytes input;
        bool ok;
        Bytes expected;
        const char* why;
    } cases[] = {
        {gz, true, data, "valid"},
        {Bytes(), true, Bytes(), "empty body"},
        {gzipOf(Bytes()), true, Bytes(), "gzip of nothing"},
        {gz.substr(0, gz.size() / 2), false, Bytes(), "cut short in the data"},
        {gz.substr(0, gz.size() - 4), false, Bytes(), "cut short in the trailer"},
        {withBadCrc(gz), false, Bytes(), "bad CRC"},
        {withTrailerSize(gz, size(data) - 1), false, Bytes(), "trailer announces less than it holds"},
        {withTrailerSize(gz, size(data) + 1), false, Bytes(), "trailer announces more than it holds"},
        {withTrailerSize(gz, 0x40000000u), false, Bytes(), "trailer announces 1 GB"},
        {withTrailerSize(gz, 0xFFFFFFFFu), false, Bytes(), "trailer announces 4 GB - 1"},
        {gz + gzipOf("+second"), true, data + "+second", "two members are joined"},
        {gz + "junk", false, Bytes(), "bytes after the last member"},
        {zlibOf(data), true, data, "zlib data, told by its header"},
        {Bytes("\x1f\x8bthis is not deflate data at all"), false, Bytes(), "garbage"},
        {gzipOf(big), true, big, "10 MB grows as it arrives"},
    };
    for (const auto& c : cases) {
        // Old content must be gone after a failure too, so that a caller cannot take it for the
        // body.
        Bytes out = "stale";
        EXPECT_EQ(c.ok, util::GZip(c.input).decompress(out)) << c.why;
        // EXPECT_TRUE with the size, because EXPECT_EQ would print up to 10 MB on a mismatch.
        EXPECT_TRUE(out == c.expected) << c.why << ": " << out.size() << " bytes";
    }
}

// With a buffer from the caller, a full room counts as success: 1600 bytes inflated into 800 give
// true and the first 800, where the string form would deliver the whole or nothing.
TEST(GzipView, BufferFormsUseTheCallersRoom)
{
    const Bytes data = sample(1000);
    const Bytes gz = gzipOf(data);
    Bytes out(data.size() / 2, '\0');
    unsigned int room = size(out);
    EXPECT_TRUE(util::GZip(gz).decompress(reinterpret_cast<unsigned char*>(&out[0]), &room));
    EXPECT_EQ(out.size(), room) << "cut at the room";
    EXPECT_EQ(data.substr(0, room), out);

    Bytes packed(data.size() + 64, '\0');
    unsigned int packedSize = size(packed);
    ASSERT_TRUE(util::GZip(data).compress(reinterpret_cast<unsigned char*>(&packed[0]), &packedSize));
    Bytes back;
    ASSERT_TRUE(util::GZip(packed.substr(0, packedSize)).decompress(back));
    EXPECT_EQ(data, back);
}

// Header and trailer make the packed form of abc or of noise longer than the input, so compress
// must allow for growth beyond the input's size.
TEST(GzipView, CompressRoundTripsShortAndIncompressibleData)
{
    Bytes noise(1000, '\0');
    std::uint32_t seed = 99;
    for (char& c : noise) {
        seed = seed * 1664525u + 1013904223u;
        c = static_cast<char>(seed >> 24);
    }
    // The explicit length keeps the zero and the b after it.
    const Bytes inputs[] = {"abc", noise, Bytes(100000, 'r'), Bytes("a\0b", 3)};
    for (const Bytes& input : inputs) {
        Bytes packed;
        ASSERT_TRUE(util::GZip(input).compress(packed)) << input.size() << " bytes";
        EXPECT_TRUE(util::isGzipData(bytes(packed), size(packed)));
        Bytes back;
        ASSERT_TRUE(util::GZip(packed).decompress(back));
        EXPECT_EQ(input, back);
    }
    Bytes out = "stale";
    // Empty input cannot be compressed here, although decompress accepts an empty body.
    EXPECT_FALSE(util::GZip(Bytes()).compress(out)) << "empty view";
    EXPECT_TRUE(out.empty());
}

// A file in a fresh temporary folder, removed with the folder.
class TempFiles : public ::testing::Test {
protected:
    // The folder may exist from an earlier test in this process, so the result of creating it is
    // not checked.
    void SetUp() override
    {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        m_dir = std::wstring(base) + L"zembo_gzip_" + std::to_wstring(GetCurrentProcessId());
        CreateDirectoryW(m_dir.c_str(), nullptr);
    }
    // Windows does not delete a file that the C runtime still holds open, so tests must close
    // their streams before this runs.
    void TearDown() override
    {
        for (const std::wstring& f : m_files) {
            DeleteFileW(f.c_str());
        }
        RemoveDirectoryW(m_dir.c_str());
    }
    std::FILE* open(const wchar_t* name, const wchar_t* mode)
    {
        const std::wstring path = m_dir + L"\\" + name;
        // Noted before opening; deleting a file that was not created merely fails.
        m_files.push_back(path);
        return _wfopen(path.c_str(), mode);
    }
    // Reads from the start whatever the position was; the rewind is also what C requires between
    // writing and reading one stream. The position is left at the end, so callers rewind before
    // they pass the file on.
    static Bytes readAll(std::FILE* f)
    {
        std::rewind(f);
        Bytes all;
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
            all.append(chunk, n);
        }
        return all;
    }

    std::wstring m_dir;
    std::vector<std::wstring> m_files;
};

TEST_F(TempFiles, FileRoutinesRoundTripAndRefuseCutStreams)
{
    const Bytes data = sample(100000);
    std::FILE* plain = open(L"plain.bin", L"w+b");
    std::FILE* packed = open(L"packed.z", L"w+b");
    std::FILE* back = open(L"back.bin", L"w+b");
    ASSERT_TRUE(plain && packed && back);
    std::fwrite(data.data(), 1, data.size(), plain);
    // deflateFile reads from the current position, which is at the end after the write.
    std::rewind(plain);
    ASSERT_EQ(Z_OK, util::deflateFile(plain, packed, Z_DEFAULT_COMPRESSION));
    const Bytes stream = readAll(packed);
    std::rewind(packed);
    ASSERT_EQ(Z_OK, util::inflateFile(packed, back));
    EXPECT_EQ(data, readAll(back));

    std::FILE* cut = open(L"cut.z", L"w+b");
    std::FILE* sink = open(L"sink.bin", L"w+b");
    std::fwrite(stream.data(), 1, stream.size() / 2, cut);
    std::rewind(cut);
    // The memory routines accept a cut stream, but the file routine treats input that ends before
    // the stream does as bad data.
    EXPECT_EQ(Z_DATA_ERROR, util::inflateFile(cut, sink)) << "stream cut short";

    std::FILE* empty = open(L"empty.bin", L"w+b");
    std::FILE* emptyPacked = open(L"empty.z", L"w+b");
    std::FILE* emptyBack = open(L"empty.back", L"w+b");
    // A file of 0 bytes is not a complete stream, so it is refused like a cut one.
    EXPECT_EQ(Z_DATA_ERROR, util::inflateFile(empty, sink)) << "empty input";
    // Clears the end-of-file mark that the failed read left.
    std::rewind(empty);
    ASSERT_EQ(Z_OK, util::deflateFile(empty, emptyPacked, 6));
    const Bytes emptyStream = readAll(emptyPacked);
    // Level 6 is what Z_DEFAULT_COMPRESSION stands for, so both ways give identical bytes.
    EXPECT_EQ(zlibOf(Bytes()), emptyStream) << "a complete stream of nothing";
    std::rewind(emptyPacked);
    EXPECT_EQ(Z_OK, util::inflateFile(emptyPacked, emptyBack));
    // zlib takes levels from -1 to 9.
    EXPECT_EQ(Z_STREAM_ERROR, util::deflateFile(empty, sink, 42)) << "bad level";
    for (std::FILE* f : {plain, packed, back, cut, sink, empty, emptyPacked, emptyBack}) {
        std::fclose(f);
    }
}

}  // namespace

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "api/text_buffer.h"

namespace {

using api::copyToBuffer;

TEST(TextBuffer, CapacityMustExceedLength)
{
    struct Case {
        unsigned int capacity;
        // The text abc needs 4 units with its terminator, so 3 is one short.
        int expected;
    } cases[] = {{0, api::BufferTooSmall}, {3, api::BufferTooSmall}, {4, api::Ok}, {10, api::Ok}};
    for (const Case& c : cases) {
        char buffer[16];
        std::memset(buffer, 'x', sizeof buffer);
        unsigned int length = 99;
        EXPECT_EQ(c.expected, copyToBuffer(std::string("abc"), buffer, c.capacity, &length))
            << "capacity " << c.capacity;
        EXPECT_EQ(3u, length);
        if (c.expected == api::Ok) {
            EXPECT_STREQ("abc", buffer);
        } else {
            EXPECT_EQ('x', buffer[0]) << "buffer must stay untouched";
        }
    }
}

TEST(TextBuffer, LengthPointerIsOptional)
{
    wchar_t buffer[4];
    // The cast gives the null pointer a type, which a bare nullptr would not.
    EXPECT_EQ(api::Ok, copyToBuffer(std::wstring(L"ab"), buffer, 4u,
                                    static_cast<unsigned int*>(nullptr)));
    EXPECT_STREQ(L"ab", buffer);
}

TEST(TextBuffer, NullBufferWritesNothing)
{
    unsigned int length = 7;
    EXPECT_EQ(api::InvalidArgument,
              copyToBuffer(std::string("abc"), static_cast<char*>(nullptr), 10u, &length));
    EXPECT_EQ(7u, length);
}

// A byte result with a zero inside arrives whole: every counted byte, then
// the terminator. A reader that stops at the first zero sees "ab".
TEST(TextBuffer, ByteResultWithZeroIsCopiedWhole)
{
    const std::string bytes("ab\0cd", 5);
    char buffer[8];
    std::memset(buffer, 'x', sizeof buffer);
    unsigned int length = 0;
    ASSERT_EQ(api::Ok, copyToBuffer(bytes, buffer, 8u, &length));
    EXPECT_EQ(5u, length);
    // Built with the reported length, since the zero at index 2 would end a C string there.
    EXPECT_EQ(bytes, std::string(buffer, length));
    EXPECT_EQ('\0', buffer[5]);
    EXPECT_EQ('x', buffer[6]);
    EXPECT_STREQ("ab", buffer);
}

// An empty string still takes one unit for the terminator, so capacity 0 fails while the length is
// correctly 0.
TEST(TextBuffer, EmptyResultNeedsRoomForTerminator)
{
    char buffer[2] = {'x', 'x'};
    unsigned int length = 5;
    EXPECT_EQ(api::BufferTooSmall, copyToBuffer(std::string(), buffer, 0u, &length));
    EXPECT_EQ(0u, length);
    EXPECT_EQ(api::Ok, copyToBuffer(std::string(), buffer, 1u, &length));
    EXPECT_EQ('\0', buffer[0]);
    EXPECT_EQ('x', buffer[1]);
}

// On Windows unsigned long is as wide as unsigned int but a distinct type, so a pointer to one
// does not convert to the other.
TEST(TextBuffer, WorksWithUnsignedLongSizes)
{
    char buffer[8];
    unsigned long length = 0;
    EXPECT_EQ(api::Ok, copyToBuffer(std::string("abc"), buffer, 8ul, &length));
    EXPECT_EQ(3ul, length);
}

// Writes its input backwards, front to back, so that any overlap of input
// and buffer that goes unnoticed spoils the result, whichever starts first.
struct ReversingCodec {
    static constexpr bool kExact = true;
    static constexpr bool kCounts = false;
    size_t bound(const char*, size_t size) const { return size; }
    size_t write(const char* text, size_t size, char* out) const
    {
        for (size_t i = 0; i < size; ++i) {
            out[i] = text[size - 1 - i];
        }
        return size;
    }
};

// The buffer starting before, at and after the input's start, within one
// storage: the result is that of a buffer of its own.
TEST(TextBuffer, CodecResultIsRightWhereverBufferAndInputOverlap)
{
    const std::string input = "0123456789abcdefghij";
    const std::string expected(input.rbegin(), input.rend());
    for (int shift = -8; shift <= 8; ++shift) {
        std::vector<char> storage(input.size() + 24, '#');
        char* text = storage.data() + 8 + (shift < 0 ? -shift : 0);
        char* buffer = storage.data() + 8 + (shift > 0 ? shift : 0);
        std::copy(input.begin(), input.end(), text);
        const unsigned int capacity = static_cast<unsigned int>(input.size() + 1);
        unsigned int length = 0;
        ASSERT_EQ(api::Ok, api::writeCodecToBuffer(ReversingCodec(), text, input.size(), buffer,
                                                   capacity, &length))
            << "shift " << shift;
        EXPECT_EQ(expected, std::string(buffer, length)) << "buffer " << shift << " from the input";
        EXPECT_EQ('\0', buffer[length]) << "shift " << shift;
    }
}

}  // namespace

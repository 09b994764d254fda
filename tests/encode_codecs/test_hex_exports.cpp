// Hex and decimal text exports, called through the DLL as a host calls them.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "ZemboUtilityLib.h"
#include "encode_codecs/buffer_call.h"

namespace {

// Checks the exports that turn numbers and bytes into hex text and back. The text exports go
// through callWithBuffer, which returns result code, length and written bytes, and their capacity
// must exceed the length to leave room for a terminator. hex_to_dec follows another pattern: it
// takes a character count and writes a number, so its tests call it directly. Null pointers give 2
// everywhere and leave the outputs as they were.
BufferCall<char> decToHex(long long value, unsigned int capacity = 64)
{
    return callWithBuffer<char>(
        [value](char* b, unsigned int c, unsigned int* l) { return ZH_ENCODE::dec_to_hex(value, b, c, l); },
        capacity);
}

// The input ends at its first zero byte, but the decoded output may contain some, so it is
// compared by length.
BufferCall<char> hexToBinary(const char* input, unsigned int capacity = 64)
{
    return callWithBuffer<char>(
        [input](char* b, unsigned int c, unsigned int* l) { return ZH_ENCODE::hex_to_binary(input, b, c, l); },
        capacity);
}

TEST(HexExports, DecToHexIsUpperCaseWithoutLeadingZeros)
{
    struct Case {
        long long value;
        const char* expected;
        const char* why;
    } cases[] = {
        {0, "0", "zero is one digit"},
        {255, "FF", "upper case"},
        {4096, "1000", "inner zeros stay"},
        {LLONG_MAX, "7FFFFFFFFFFFFFFF", "largest value, 16 digits"},
        {-1, "FFFFFFFFFFFFFFFF", "negative: two's complement, as %llX"},
        {-255, "FFFFFFFFFFFFFF01", "negative: two's complement, as %llX"},
        {LLONG_MIN, "8000000000000000", "smallest value"},
    };
    for (const Case& c : cases) {
        const BufferCall<char> r = decToHex(c.value);
        ASSERT_EQ(0, r.code) << c.why;
        EXPECT_EQ(c.expected, r.result) << c.why;
        EXPECT_TRUE(r.terminated) << c.why;
    }
}

TEST(HexExports, DecToHexCapacityMustExceedLength)
{
    const BufferCall<char> tight = decToHex(4096, 4);
    // 4096 is "1000" in hex: four digits fit in four units, the terminator does not. The length
    // still tells the caller that five are needed.
    EXPECT_EQ(3, tight.code);
    EXPECT_EQ(4u, tight.length);
    EXPECT_TRUE(tight.untouched);
    EXPECT_EQ("1000", decToHex(4096, 5).result);
}

TEST(HexExports, NullPointersWriteNothing)
{
    char buffer[8] = "keep";
    unsigned int length = 77;
    long long value = 77;
    EXPECT_EQ(2, ZH_ENCODE::dec_to_hex(1, nullptr, 8, &length));
    EXPECT_EQ(2, ZH_ENCODE::binary_to_hex(nullptr, buffer, 8, &length, true));
    EXPECT_EQ(2, ZH_ENCODE::binary_to_hex("a", nullptr, 8, &length, true));
    EXPECT_EQ(2, ZH_ENCODE::hex_to_binary(nullptr, buffer, 8, &length));
    EXPECT_EQ(2, ZH_ENCODE::hex_to_binary("41", nullptr, 8, &length));
    EXPECT_EQ(2, ZH_ENCODE::hex_to_dec(nullptr, 2, &value));
    EXPECT_EQ(2, ZH_ENCODE::hex_to_dec("1A", 2, nullptr));
    EXPECT_EQ(77u, length);
    // The number output of hex_to_dec is held to the same rule as the buffers: after result 2 it
    // keeps its old value.
    EXPECT_EQ(77, value);
    EXPECT_STREQ("keep", buffer);
}

TEST(HexExports, BinaryToHexHonoursTheCaseFlag)
{
    // Bytes from 0x80 up are negative in a signed char and must still give exactly two digits,
    // "AF" and not a sign-extended form. Small bytes keep their leading zero, so 0x01 gives "01".
    struct Case {
        const char* input;
        bool upper;
        const char* expected;
    } cases[] = {
        {"\xAF", true, "AF"},
        {"\xAF", false, "af"},
        {"", true, ""},
        {"AB\x01\xFF", false, "414201ff"},
    };
    for (const Case& c : cases) {
        const BufferCall<char> r = callWithBuffer<char>([&c](char* b, unsigned int cap, unsigned int* l) {
            return ZH_ENCODE::binary_to_hex(c.input, b, cap, l, c.upper);
        });
        ASSERT_EQ(0, r.code) << c.expected;
        EXPECT_EQ(c.expected, r.result);
        EXPECT_TRUE(r.terminated);
    }
}

TEST(HexExports, HexToBinaryDecodesLeadingPairs)
{
    // Pairs are read from the front until one holds a character that is no hex digit; what came
    // before is still a success with result 0. In "41424" the lone last 4 becomes the high digit
    // of 0x40.
    struct Case {
        const char* input;
        std::string expected;
        const char* why;
    } cases[] = {
        {"414243", "ABC", "plain pairs"},
        {"6a6B", "jk", "either case"},
        {"4142G3", "AB", "a pair holding a non-digit ends the result"},
        {"41424", "AB\x40", "an odd last digit gets a low digit of 0"},
        {"x1", "", "non-hex from the start"},
        {"", "", "empty"},
        {"410042", std::string("A\0B", 3), "a zero byte inside is kept and copied"},
    };
    for (const Case& c : cases) {
        const BufferCall<char> r = hexToBinary(c.input);
        ASSERT_EQ(0, r.code) << c.why;
        EXPECT_EQ(c.expected, r.result) << c.why;
        EXPECT_TRUE(r.terminated) << c.why;
    }
}

// The length and the capacity test count every byte, the zero byte included.
TEST(HexExports, HexToBinaryCapacityCountsZeroBytes)
{
    // "410042" is three bytes, 0x41, 0x00 and 0x42. Counted only up to the zero byte it would seem
    // to fit easily, but all three count, so a capacity of 3 is one short.
    const BufferCall<char> r = hexToBinary("410042", 3);
    EXPECT_EQ(3, r.code);
    EXPECT_EQ(3u, r.length);
    EXPECT_TRUE(r.untouched);
}

TEST(HexExports, HexToDecReadsCountCharactersFromTheEnd)
{
    struct Case {
        std::string text;
        int count;
        long long expected;
        const char* why;
    } cases[] = {
        {"1A", 2, 26, "upper-case digits"},
        {"1a", 2, 16, "a lower-case letter adds nothing but keeps its place"},
        {"0x1A", 4, 26, "the x adds nothing"},
        {"FF", 1, 15, "only count characters are read"},
        {"FF", 0, 0, "count 0"},
        {"FF", -3, 0, "negative count"},
        {"FF", INT_MIN, 0, "smallest count: nothing is read"},
        {"FF", INT_MIN + 1, 0, "smallest count but one: nothing is read"},
        {std::string("1\0" "1", 3), 3, 257, "a zero byte is a non-digit that keeps its place"},
        {"FFFFFFFFFFFFFF", 14, 72057594037927936LL, "double arithmetic rounds beyond 2^53"},
        {"7FFFFFFFFFFFFC00", 16, 9223372036854774784LL, "largest double below 2^63 stays"},
        {"7FFFFFFFFFFFFFFF", 16, LLONG_MAX, "sum rounds to 2^63: saturates"},
        {"FFFFFFFFFFFFFFFF", 16, LLONG_MAX, "beyond 2^63: saturates"},
        {"10000000000000000", 17, LLONG_MAX, "a digit at place 16: saturates"},
        {std::string(300, '0') + "1", 301, 1, "zero digits far beyond place 256 add nothing"},
        {"1" + std::string(300, '0'), 301, LLONG_MAX, "a digit at place 300: saturates"},
    };
    for (const Case& c : cases) {
        long long value = -7;
        EXPECT_EQ(0, ZH_ENCODE::hex_to_dec(c.text.data(), c.count, &value)) << c.why;
        EXPECT_EQ(c.expected, value) << c.why;
    }
}

}  // namespace

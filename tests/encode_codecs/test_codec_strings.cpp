// The string-level codecs, where a string object can hold what an export
// cannot pass: zero bytes, and bytes past the end of the text.
#include <gtest/gtest.h>

#include <string>

#include "encode/base64.h"
#include "encode/hex.h"
#include "encode/url.h"

namespace {

// Every byte value, zero included, over and over.
std::string allBytes(size_t size)
{
    std::string bytes;
    for (size_t i = 0; i < size; ++i) {
        bytes.push_back(static_cast<char>((i * 37 + 11) % 256));
    }
    return bytes;
}

// A string of `text` whose storage goes on with `junk` past its end (and its
// terminator), so that a read past the end would see the junk.
std::string withJunkPastTheEnd(const std::string& text, const std::string& junk)
{
    std::string s = text + '\0' + junk;
    s.resize(text.size());
    return s;
}

TEST(HexStrings, ZeroBytesRoundTrip)
{
    const std::string bytes("\0\xFF\0", 3);
    EXPECT_EQ("00ff00", binary_to_hex_str(bytes, false));
    EXPECT_EQ(bytes, hex_to_binary_str("00FF00"));
}

TEST(HexStrings, CharValueGivesDigitsOrTheCodeItself)
{
    struct Case {
        char c;
        int expected;
    } cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 10}, {'f', 15},
                 {'G', 'G'}, {'%', '%'}, {'\0', 0}, {'\x80', -128}, {'\xFF', -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, hex_char_value(c.c)) << static_cast<int>(c.c);
    }
}

TEST(Base64Strings, EveryByteStringRoundTrips)
{
    for (size_t size = 0; size <= 300; ++size) {
        const std::string bytes = allBytes(size);
        EXPECT_EQ(bytes, decode_base64_str(encode_base64_str(bytes))) << size;
    }
}

// Places past the given length count as 0, whatever the memory there holds.
TEST(Base64Strings, DecoderReadsNothingPastTheLength)
{
    EXPECT_EQ(std::string("A\0\0", 3), decode_base64_buf("QQ==", 2));
    EXPECT_EQ(std::string("AB\x40", 3), decode_base64_buf("QUJD", 3));
    EXPECT_EQ("", decode_base64_buf("QUJD", 0));
}

TEST(UrlStrings, DecoderReadsNothingPastTheEnd)
{
    struct Case {
        std::string text;
        std::string expected;
        const char* why;
    } cases[] = {
        {withJunkPastTheEnd("%", "11"), std::string(1, '\0'), "lone %"},
        {withJunkPastTheEnd("a%", "41"), std::string("a\0", 2), "% at the end after text"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, decode_url_str(c.text)) << c.why;
    }
}

TEST(UrlStrings, ZeroBytesAreEscapedAndDecoded)
{
    const std::string bytes("a\0b", 3);
    EXPECT_EQ("a%00b", encode_url_str(bytes));
    EXPECT_EQ("a%00b", encode_form_str(bytes));
    EXPECT_EQ(bytes, decode_url_str("a%00b"));
    EXPECT_EQ("%00", percent_encode_char('\0'));
    EXPECT_EQ("%FF", percent_encode_char('\xFF'));
}

}  // namespace

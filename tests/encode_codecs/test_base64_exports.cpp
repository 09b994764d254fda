// Base64 exports, called through the DLL as a host calls them.
#include <gtest/gtest.h>

#include <string>

#include "ZemboUtilityLib.h"
#include "encode_codecs/buffer_call.h"

namespace {

// Checks the Base64 exports in both directions: known vectors, line breaks, damaged input,
// capacity limits and null pointers. The two small wrappers turn an export into a callWithBuffer
// call, so a test gets the result code, the reported length and the written bytes together. Input
// goes in as zero-terminated text, so it ends at its first zero byte; output is taken by length
// and may hold zero bytes. Results seen here are 0 for success, 2 for a null pointer and 3 for too
// little room.
BufferCall<char> encode(const std::string& input, unsigned int capacity = 4096)
{
    return callWithBuffer<char>(
        [&input](char* b, unsigned int c, unsigned int* l) {
            return ZH_ENCODE::encode_base64(input.c_str(), b, c, l);
        },
        capacity);
}

// The result is built from the reported length and not up to a terminator, which is what lets the
// tests see decoded zero bytes.
BufferCall<char> decode(const std::string& input, unsigned int capacity = 4096)
{
    return callWithBuffer<char>(
        [&input](char* b, unsigned int c, unsigned int* l) {
            return ZH_ENCODE::decode_base64(input.c_str(), b, c, l);
        },
        capacity);
}

// Bytes 1..255 over and over: anything an export can take.
std::string sample(size_t size)
{
    std::string bytes;
    for (size_t i = 0; i < size; ++i) {
        // The step 7 shares no factor with 255, so 255 steps in a row visit each value from 1 to
        // 255 once: 1, 8, 15 and so on, with i = 37 wrapping to 5. Zero never occurs, as it would
        // cut the input short.
        bytes.push_back(static_cast<char>(1 + (i * 7) % 255));
    }
    return bytes;
}

// RFC 4648, section 10.
TEST(Base64Exports, Rfc4648TestVectors)
{
    const struct {
        const char* bytes;
        const char* text;
    } vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (const auto& v : vectors) {
        const BufferCall<char> e = encode(v.bytes);
        ASSERT_EQ(0, e.code) << v.bytes;
        EXPECT_EQ(v.text, e.result);
        EXPECT_TRUE(e.terminated);
        const BufferCall<char> d = decode(v.text);
        ASSERT_EQ(0, d.code) << v.text;
        EXPECT_EQ(v.bytes, d.result);
        EXPECT_TRUE(d.terminated);
    }
}

TEST(Base64Exports, LinesOf76EndInCrLfAfterEveryNineteenthGroup)
{
    // A line is 19 groups of 4 characters made from 57 bytes. So 58 bytes give 76 + 2 + 4 = 82
    // characters, and 114 bytes give 2 * 78 = 156.
    struct Case {
        size_t bytes;
        std::string expectedTail;
        size_t expectedLength;
        const char* why;
    } cases[] = {
        {55, "==", 76, "18 groups and one padded group: no break"},
        {57, "\r\n", 78, "19 full groups: a break even at the end"},
        {58, "==", 82, "76, CR LF, then the padded group"},
        {114, "\r\n", 156, "two full lines"},
    };
    for (const Case& c : cases) {
        const BufferCall<char> r = encode(sample(c.bytes));
        ASSERT_EQ(0, r.code) << c.why;
        // This has to stop the test on failure, because the substr calls below rely on the text
        // being long enough.
        ASSERT_EQ(c.expectedLength, r.result.size()) << c.why;
        EXPECT_EQ(c.expectedTail, r.result.substr(r.result.size() - c.expectedTail.size())) << c.why;
        if (c.bytes >= 57) {
            EXPECT_EQ("\r\n", r.result.substr(76, 2)) << c.why;
        }
    }
}

TEST(Base64Exports, DecoderSkipsBetweenGroupsAndFillsCutGroups)
{
    // Inside a group, a character that is no digit keeps its place with value 0. "QU~D" has the
    // values 16, 20, 0, 3, which pack into 0x41, 0x40, 0x03. Pads shorten the output, but a group
    // cut off by the end of the text still gives three bytes.
    struct Case {
        const char* text;
        std::string expected;
        const char* why;
    } cases[] = {
        {"QUJD", "ABC", "one group"},
        {"QUI=", "AB", "one pad"},
        {"QQ==", "A", "two pads"},
        {"QUJD\r\nQUJD", "ABCABC", "line break between groups"},
        {"QQ==QQ==QUJD", "AAABC", "a padded group inside does not end the text"},
        {" \t*QUJD=", "ABC", "other characters between groups"},
        {"QUJ", "AB\x40", "cut after three: the fourth counts 0"},
        {"QQ", std::string("A\0\0", 3), "cut after two: three bytes, zeros copied"},
        {"QU~D", "\x41\x40\x03", "a character above z inside a group counts 0"},
        {"Q\xFFQQ", "\x40\x04\x10", "a byte of 0x80 or more inside a group counts 0"},
        {"\xC1\xFFQUJD", "ABC", "bytes of 0x80 or more between groups are skipped"},
    };
    for (const Case& c : cases) {
        const BufferCall<char> r = decode(c.text);
        ASSERT_EQ(0, r.code) << c.why;
        EXPECT_EQ(c.expected, r.result) << c.why;
        EXPECT_TRUE(r.terminated) << c.why;
    }
}

// QQ decodes to three bytes: the capacity test counts all of them.
TEST(Base64Exports, DecodeCapacityCountsZeroBytes)
{
    const BufferCall<char> r = decode("QQ", 3);
    EXPECT_EQ(3, r.code);
    EXPECT_EQ(3u, r.length);
    EXPECT_TRUE(r.untouched);
    EXPECT_EQ(0, decode("QQ", 4).code);
}

TEST(Base64Exports, EncodeCapacityMustExceedLength)
{
    // "ABC" becomes the four characters "QUJD", so a capacity of 4 has no room for the terminator.
    const BufferCall<char> r = encode("ABC", 4);
    EXPECT_EQ(3, r.code);
    EXPECT_EQ(4u, r.length);
    EXPECT_TRUE(r.untouched);
}

TEST(Base64Exports, NullPointersWriteNothing)
{
    char buffer[8] = "keep";
    unsigned int length = 77;
    EXPECT_EQ(2, ZH_ENCODE::encode_base64(nullptr, buffer, 8, &length));
    EXPECT_EQ(2, ZH_ENCODE::encode_base64("A", nullptr, 8, &length));
    EXPECT_EQ(2, ZH_ENCODE::decode_base64(nullptr, buffer, 8, &length));
    EXPECT_EQ(2, ZH_ENCODE::decode_base64("QQ==", nullptr, 8, &length));
    // The length keeps its old value too, unlike after result 3, so it holds no needed size when
    // the result is 2.
    EXPECT_EQ(77u, length);
    EXPECT_STREQ("keep", buffer);
}

TEST(Base64Exports, EncodedTextDecodesBackLineBreaksIncluded)
{
    // The sizes cover each remainder modulo 3 and pass 57, 114 and 171 bytes, so up to three line
    // breaks must be skipped on the way back.
    for (size_t size = 0; size <= 200; ++size) {
        const std::string bytes = sample(size);
        const BufferCall<char> e = encode(bytes);
        ASSERT_EQ(0, e.code) << size;
        const BufferCall<char> d = decode(e.result);
        ASSERT_EQ(0, d.code) << size;
        EXPECT_EQ(bytes, d.result) << size;
    }
}

}  // namespace

// The table-driven codecs against the first, character-at-a-time forms
// (codec_reference.h): every length from 0 to 4096 of random and edge-heavy
// input, and a few inputs of several MiB.
#include <gtest/gtest.h>

#include <string>

#include "encode/base64.h"
#include "encode/hex.h"
#include "encode/url.h"
#include "encode_codecs/codec_reference.h"

namespace {

using reference::Random;

const size_t kLongest = 4096;
const size_t kLarge[] = {3u << 20, (5u << 20) + 1, (6u << 20) + 2};

// Runs `check(input)` on inputs of every length 0..4096 and the large sizes,
// each from `make(random, size)`.
template <class Make, class Check>
void everyLength(uint32_t seed, Make make, Check check)
{
    Random random(seed);
    for (size_t size = 0; size <= kLongest; ++size) {
        check(make(random, size));
    }
    for (size_t size : kLarge) {
        check(make(random, size));
    }
}

TEST(CodecReference, Base64EncodeMatches)
{
    everyLength(
        1, [](Random& r, size_t n) { return r.bytes(n, false); },
        [](const std::string& bytes) {
            ASSERT_EQ(reference::encodeBase64(bytes), encode_base64_str(bytes)) << bytes.size();
        });
}

TEST(CodecReference, Base64DecodeMatches)
{
    // Well-formed text, and text of every awkward character.
    everyLength(
        2, [](Random& r, size_t n) { return reference::encodeBase64(r.bytes(n, false)); },
        [](const std::string& text) {
            ASSERT_EQ(reference::decodeBase64(text), decode_base64_str(text)) << text.size();
        });
    const std::string mix = reference::base64Mix();
    everyLength(
        3, [&mix](Random& r, size_t n) { return r.from(mix, n); },
        [](const std::string& text) {
            const std::string expected = reference::decodeBase64(text);
            ASSERT_EQ(expected, decode_base64_str(text)) << text;
            ASSERT_EQ(expected.size(), decode_base64_length(text.data(), text.size())) << text;
        });
}

TEST(CodecReference, HexMatches)
{
    everyLength(
        4, [](Random& r, size_t n) { return r.bytes(n, false); },
        [](const std::string& bytes) {
            ASSERT_EQ(reference::binaryToHex(bytes, true), binary_to_hex_str(bytes, true));
            ASSERT_EQ(reference::binaryToHex(bytes, false), binary_to_hex_str(bytes, false));
        });
    // Mostly digits of both cases: the first stray character lands anywhere,
    // and half the lengths are odd.
    const std::string mix = reference::hexMix();
    everyLength(
        5, [&mix](Random& r, size_t n) { return r.from(mix, n); },
        [](const std::string& text) {
            const std::string expected = reference::hexToBinary(text);
            ASSERT_EQ(expected, hex_to_binary_str(text)) << text;
            ASSERT_EQ(expected.size(), hex_to_binary_length(text.data(), text.size())) << text;
        });
    everyLength(
        6,
        [](Random& r, size_t n) {
            return reference::binaryToHex(r.bytes(n, false), n % 2 == 0).substr(0, n);
        },
        [](const std::string& text) {
            ASSERT_EQ(reference::hexToBinary(text), hex_to_binary_str(text)) << text.size();
        });
}

TEST(CodecReference, UrlMatches)
{
    everyLength(
        7, [](Random& r, size_t n) { return r.bytes(n, false); },
        [](const std::string& bytes) {
            ASSERT_EQ(reference::encodeUrl(bytes), encode_url_str(bytes)) << bytes.size();
            ASSERT_EQ(reference::encodeForm(bytes), encode_form_str(bytes)) << bytes.size();
            ASSERT_EQ(reference::decodeUrl(bytes), decode_url_str(bytes)) << bytes.size();
        });
    // '%' often, near the end too, with digits, non-digits, '+' and high bytes.
    const std::string mix = reference::urlMix();
    everyLength(
        8, [&mix](Random& r, size_t n) { return r.from(mix, n); },
        [](const std::string& text) {
            ASSERT_EQ(reference::decodeUrl(text), decode_url_str(text)) << text;
            ASSERT_EQ(reference::encodeUrl(text), encode_url_str(text)) << text;
            ASSERT_EQ(reference::encodeForm(text), encode_form_str(text)) << text;
        });
}

}  // namespace

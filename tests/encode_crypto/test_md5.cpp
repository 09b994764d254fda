// The MD5 digest object: buffering across pieces, padding boundaries, and a
// digest that does not end the message.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "encode/md5.h"
#include "encode_crypto/crypto_vectors.h"

namespace {

using namespace crypto_vectors;

std::string digestInPieces(const std::string& message, size_t piece)
{
    MD5 md5;
    for (size_t at = 0; at < message.size(); at += piece) {
        md5.update(message.data() + at, std::min(piece, message.size() - at));
    }
    return md5.toString();
}

TEST(Md5, Rfc1321SuiteWholeAndInPieces)
{
    for (const DigestCase& c : kRfc1321Suite) {
        EXPECT_EQ(c.digest, MD5(std::string(c.message)).toString()) << '"' << c.message << '"';
        // Pieces that straddle, fill and overrun the 64-byte block.
        for (size_t piece : {1u, 7u, 63u, 64u, 65u}) {
            EXPECT_EQ(c.digest, digestInPieces(c.message, piece))
                << '"' << c.message << "\" in pieces of " << piece;
        }
    }
}

TEST(Md5, PaddingBoundaries)
{
    for (const LengthCase& c : kAlphabetDigests) {
        const std::string message = alphabetMessage(c.length);
        EXPECT_EQ(c.digest, MD5(message.data(), message.size()).toString())
            << c.length << ": " << c.why;
        EXPECT_EQ(c.digest, digestInPieces(message, 3)) << c.length << " in pieces of 3";
    }
}

// A digest works on a copy: asking again gives the same bytes, and the
// message goes on. Prefixes leave 0, 55, 56..63 and 1 bytes in the buffer.
TEST(Md5, DigestThenUpdateContinuesTheMessage)
{
    const std::string message = alphabetMessage(2048);
    const std::string whole = alphabetDigest(2048);
    for (size_t prefix : {0u, 55u, 56u, 60u, 63u, 64u, 65u, 1000u}) {
        MD5 md5;
        md5.update(message.substr(0, prefix));
        const std::string first(reinterpret_cast<const char*>(md5.digest()), 16);
        const std::string again(reinterpret_cast<const char*>(md5.digest()), 16);
        EXPECT_EQ(first, again) << "prefix " << prefix;
        EXPECT_EQ(MD5(message.substr(0, prefix)).toString(), md5.toString()) << "prefix " << prefix;
        md5.update(message.substr(prefix));
        EXPECT_EQ(whole, md5.toString()) << "prefix " << prefix;
    }
}

TEST(Md5, ResetStartsANewMessage)
{
    MD5 md5(std::string("abc"));
    md5.toString();
    md5.reset();
    md5.update(std::string("a"));
    EXPECT_EQ(kRfc1321Suite[1].digest, md5.toString());
}

TEST(Md5, ZeroBytesAreMessageBytes)
{
    // The string's size counts, not its first zero: MD5 of the byte 00.
    EXPECT_EQ("93b885adfe0da089cdf634904fd59f71", MD5(std::string(1, '\0')).toString());
}

TEST(Md5, HexStringIsLowerCaseHighNibbleFirst)
{
    const unsigned char bytes[] = {0x00, 0x0f, 0xf0, 0xa5, 0xff};
    EXPECT_EQ("000ff0a5ff", MD5::toHexString(bytes, sizeof bytes));
    EXPECT_EQ("", MD5::toHexString(bytes, 0));
}

}  // namespace

#include "encode/md5.h"

#include <cstring>

static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "message words are read straight from little-endian memory");

namespace {

const size_t kBlockSize = 64;
const size_t kReadSize = 1024;

// The shift must stay within 1 to 31, since shifting a 32-bit value by 32 is undefined; the steps
// below use 4 to 23.
inline uint32_t rotateLeft(uint32_t value, int shift)
{
    return (value << shift) | (value >> (32 - shift));
}

// The round functions of RFC 1321, in forms that leave as little as
// possible after x, the word the previous step has just made.
inline uint32_t roundF(uint32_t x, uint32_t y, uint32_t z) { return z ^ (x & (y ^ z)); }
inline uint32_t roundH(uint32_t x, uint32_t y, uint32_t z) { return x ^ (y ^ z); }
inline uint32_t roundI(uint32_t x, uint32_t y, uint32_t z) { return y ^ (x | ~z); }

}  // namespace

// One step: a = b + ((a + f(b, c, d) + word + constant) <<< shift).
#define MD5_STEP(f, a, b, c, d, word, constant, shift)    \
    do {                                                   \
        (a) += (word) + (constant);                        \
        (a) += f((b), (c), (d));                           \
        (a) = rotateLeft((a), (shift)) + (b);              \
    } while (0)

// Round 2's G(x, y, z) = (x & z) | (y & ~z): its two terms share no bit, so
// they are added one at a time and only x & z waits for x.
#define MD5_STEP_G(a, b, c, d, word, constant, shift)    \
    do {                                                  \
        (a) += (word) + (constant) + ((c) & ~(d));        \
        (a) += (b) & (d);                                 \
        (a) = rotateLeft((a), (shift)) + (b);             \
    } while (0)

MD5::MD5()
{
    reset();
}

MD5::MD5(std::ifstream& stream)
{
    reset();
    update(stream);
}

MD5::MD5(const std::string& text)
{
    reset();
    update(text);
}

MD5::MD5(const void* input, size_t length)
{
    reset();
    update(input, length);
}

void MD5::reset()
{
    m_bFinished = false;
    m_count[0] = 0;
    m_count[1] = 0;
    m_state[0] = 0x67452301u;
    m_state[1] = 0xefcdab89u;
    m_state[2] = 0x98badcfeu;
    m_state[3] = 0x10325476u;
    std::memset(m_buffer, 0, sizeof m_buffer);
    std::memset(m_digest, 0, sizeof m_digest);
}

void MD5::update(const unsigned char* input, size_t length)
{
    // Drops the cached digest. The updates made inside final() clear this flag too, so final()
    // sets it only at its end.
    m_bFinished = false;
    // Bytes waiting in m_buffer. The low count word is enough, because its wrap at 2^32 bits is a
    // whole number of 512-bit blocks.
    size_t index = (m_count[0] >> 3) % kBlockSize;

    const uint32_t bits = static_cast<uint32_t>(length) << 3;
    m_count[0] += bits;
    // An unsigned sum smaller than one of its terms has wrapped, so a carry goes into the high
    // word.
    if (m_count[0] < bits) {
        ++m_count[1];
    }
    // The bits of length * 8 above the low word: 2^29 bytes give bits = 0 above and add 1 here.
    m_count[1] += static_cast<uint32_t>(static_cast<uint64_t>(length) >> 29);

    size_t taken = 0;
    const size_t room = kBlockSize - index;
    // With 60 bytes waiting and 200 arriving, room is 4: those 4 complete the buffer, three blocks
    // are hashed from offsets 4, 68 and 132, and taken ends at 196, leaving 4 bytes for the start
    // of the buffer.
    if (length >= room) {
        std::memcpy(&m_buffer[index], input, room);
        transform(m_buffer);
        for (taken = room; taken + kBlockSize <= length; taken += kBlockSize) {
            transform(&input[taken]);
        }
        index = 0;
    }
    // For an empty input neither branch runs, so the pointer is not read and may be null.
    if (length > taken) {
        std::memcpy(&m_buffer[index], &input[taken], length - taken);
    }
}

// Char buffers arrive through this overload, as a char pointer converts implicitly to a void
// pointer but not to an unsigned char pointer.
void MD5::update(const void* input, size_t length)
{
    update(static_cast<const unsigned char*>(input), length);
}

void MD5::update(const std::string& text)
{
    update(text.data(), text.size());
}

void MD5::update(std::ifstream& stream)
{
    if (!stream) {
        return;
    }
    char buffer[kReadSize];
    while (stream.good()) {
        stream.read(buffer, kReadSize);
        // The last read usually comes up short and sets the eof and fail bits, yet its bytes are
        // in the buffer; gcount() tells how many, so they are hashed before the loop ends.
        const std::streamsize got = stream.gcount();
        if (got > 0) {
            update(buffer, static_cast<size_t>(got));
        }
    }
    // close() drops neither the bad bit of a failed read nor the eof bit.
    stream.close();
}

const unsigned char* MD5::digest()
{
    if (!m_bFinished) {
        final();
    }
    return m_digest;
}

std::string MD5::toString()
{
    return toHexString(digest(), sizeof m_digest);
}

std::string MD5::toHexString(const unsigned char* input, size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        text += kDigits[input[i] >> 4];
        text += kDigits[input[i] & 0x0f];
    }
    return text;
}

// Pads a copy of the message and keeps its digest; the running state, count
// and partial block are put back afterwards.
void MD5::final()
{
    // The padding updates below overwrite all three members, so they are saved first.
    uint32_t oldState[4];
    uint32_t oldCount[2];
    unsigned char oldBuffer[kBlockSize];
    std::memcpy(oldState, m_state, sizeof m_state);
    std::memcpy(oldCount, m_count, sizeof m_count);
    std::memcpy(oldBuffer, m_buffer, sizeof m_buffer);

    unsigned char bits[8];
    // Must precede the padding: update() counts padding bytes as message bits, while the trailer
    // has to hold the length of the message alone.
    encode(m_count, bits, sizeof bits);

    static const unsigned char kPadding[kBlockSize] = {0x80};
    const size_t index = (m_count[0] >> 3) % kBlockSize;
    // Pads to 56 bytes modulo 64, leaving 8 for the length. An index of 3 takes 53 bytes and ends
    // in the same block; 60 takes 60 and runs into a second one. An index of 56 takes 64, the
    // maximum, which is just the size of kPadding.
    const size_t padLength = index < 56 ? 56 - index : 120 - index;
    update(kPadding, padLength);
    update(bits, sizeof bits);
    // The length bytes have completed the last block, so m_state now covers the whole padded
    // message. It must be read before the old state returns.
    encode(m_state, m_digest, sizeof m_digest);

    std::memcpy(m_state, oldState, sizeof m_state);
    std::memcpy(m_count, oldCount, sizeof m_count);
    std::memcpy(m_buffer, oldBuffer, sizeof m_buffer);
    m_bFinished = true;
}

// Writes each word low byte first, so 0x67452301 becomes 01 23 45 67. The length counts output
// bytes and must be a multiple of 4, as whole words are written.
void MD5::encode(const uint32_t* input, unsigned char* output, size_t length)
{
    for (size_t i = 0, j = 0; j < length; ++i, j += 4) {
        output[j] = static_cast<unsigned char>(input[i]);
        output[j + 1] = static_cast<unsigned char>(input[i] >> 8);
        output[j + 2] = static_cast<unsigned char>(input[i] >> 16);
        output[j + 3] = static_cast<unsigned char>(input[i] >> 24);
    }
}

// The words are little-endian in memory as in the message, so this is a copy.
void MD5::decode(const unsigned char* input, uint32_t* output, size_t length)
{
    std::memcpy(output, input, length);
}

void MD5::transform(const unsigned char* block)
{
    // Message words are read from the block as each step needs them.
    const auto x = [block](int i) {
        uint32_t word;
        decode(block + 4 * i, &word, 4);
        return word;
    };
    uint32_t a = m_state[0];
    uint32_t b = m_state[1];
    uint32_t c = m_state[2];
    uint32_t d = m_state[3];

    MD5_STEP(roundF, a, b, c, d, x(0), 0xd76aa478u, 7);
    MD5_STEP(roundF, d, a, b, c, x(1), 0xe8c7b756u, 12);
    MD5_STEP(roundF, c, d, a, b, x(2), 0x242070dbu, 17);
    MD5_STEP(roundF, b, c, d, a, x(3), 0xc1bdceeeu, 22);
    MD5_STEP(roundF, a, b, c, d, x(4), 0xf57c0fafu, 7);
    MD5_STEP(roundF, d, a, b, c, x(5), 0x4787c62au, 12);
    MD5_STEP(roundF, c, d, a, b, x(6), 0xa8304613u, 17);
    MD5_STEP(roundF, b, c, d, a, x(7), 0xfd469501u, 22);
    MD5_STEP(roundF, a, b, c, d, x(8), 0x698098d8u, 7);
    MD5_STEP(roundF, d, a, b, c, x(9), 0x8b44f7afu, 12);
    MD5_STEP(roundF, c, d, a, b, x(10), 0xffff5bb1u, 17);
    MD5_STEP(roundF, b, c, d, a, x(11), 0x895cd7beu, 22);
    MD5_STEP(roundF, a, b, c, d, x(12), 0x6b901122u, 7);
    MD5_STEP(roundF, d, a, b, c, x(13), 0xfd987193u, 12);
    MD5_STEP(roundF, c, d, a, b, x(14), 0xa679438eu, 17);
    MD5_STEP(roundF, b, c, d, a, x(15), 0x49b40821u, 22);

    MD5_STEP_G(a, b, c, d, x(1), 0xf61e2562u, 5);
    MD5_STEP_G(d, a, b, c, x(6), 0xc040b340u, 9);
    MD5_STEP_G(c, d, a, b, x(11), 0x265e5a51u, 14);
    MD5_STEP_G(b, c, d, a, x(0), 0xe9b6c7aau, 20);
    MD5_STEP_G(a, b, c, d, x(5), 0xd62f105du, 5);
    MD5_STEP_G(d, a, b, c, x(10), 0x02441453u, 9);
    MD5_STEP_G(c, d, a, b, x(15), 0xd8a1e681u, 14);
    MD5_STEP_G(b, c, d, a, x(4), 0xe7d3fbc8u, 20);
    MD5_STEP_G(a, b, c, d, x(9), 0x21e1cde6u, 5);
    MD5_STEP_G(d, a, b, c, x(14), 0xc33707d6u, 9);
    MD5_STEP_G(c, d, a, b, x(3), 0xf4d50d87u, 14);
    MD5_STEP_G(b, c, d, a, x(8), 0x455a14edu, 20);
    MD5_STEP_G(a, b, c, d, x(13), 0xa9e3e905u, 5);
    MD5_STEP_G(d, a, b, c, x(2), 0xfcefa3f8u, 9);
    MD5_STEP_G(c, d, a, b, x(7), 0x676f02d9u, 14);
    MD5_STEP_G(b, c, d, a, x(12), 0x8d2a4c8au, 20);

    MD5_STEP(roundH, a, b, c, d, x(5), 0xfffa3942u, 4);
    MD5_STEP(roundH, d, a, b, c, x(8), 0x8771f681u, 11);
    MD5_STEP(roundH, c, d, a, b, x(11), 0x6d9d6122u, 16);
    MD5_STEP(roundH, b, c, d, a, x(14), 0xfde5380cu, 23);
    MD5_STEP(roundH, a, b, c, d, x(1), 0xa4beea44u, 4);
    MD5_STEP(roundH, d, a, b, c, x(4), 0x4bdecfa9u, 11);
    MD5_STEP(roundH, c, d, a, b, x(7), 0xf6bb4b60u, 16);
    MD5_STEP(roundH, b, c, d, a, x(10), 0xbebfbc70u, 23);
    MD5_STEP(roundH, a, b, c, d, x(13), 0x289b7ec6u, 4);
    MD5_STEP(roundH, d, a, b, c, x(0), 0xeaa127fau, 11);
    MD5_STEP(roundH, c, d, a, b, x(3), 0xd4ef3085u, 16);
    MD5_STEP(roundH, b, c, d, a, x(6), 0x04881d05u, 23);
    MD5_STEP(roundH, a, b, c, d, x(9), 0xd9d4d039u, 4);
    MD5_STEP(roundH, d, a, b, c, x(12), 0xe6db99e5u, 11);
    MD5_STEP(roundH, c, d, a, b, x(15), 0x1fa27cf8u, 16);
    MD5_STEP(roundH, b, c, d, a, x(2), 0xc4ac5665u, 23);

    MD5_STEP(roundI, a, b, c, d, x(0), 0xf4292244u, 6);
    MD5_STEP(roundI, d, a, b, c, x(7), 0x432aff97u, 10);
    MD5_STEP(roundI, c, d, a, b, x(14), 0xab9423a7u, 15);
    MD5_STEP(roundI, b, c, d, a, x(5), 0xfc93a039u, 21);
    MD5_STEP(roundI, a, b, c, d, x(12), 0x655b59c3u, 6);
    MD5_STEP(roundI, d, a, b, c, x(3), 0x8f0ccc92u, 10);
    MD5_STEP(roundI, c, d, a, b, x(10), 0xffeff47du, 15);
    MD5_STEP(roundI, b, c, d, a, x(1), 0x85845dd1u, 21);
    MD5_STEP(roundI, a, b, c, d, x(8), 0x6fa87e4fu, 6);
    MD5_STEP(roundI, d, a, b, c, x(15), 0xfe2ce6e0u, 10);
    MD5_STEP(roundI, c, d, a, b, x(6), 0xa3014314u, 15);
    MD5_STEP(roundI, b, c, d, a, x(13), 0x4e0811a1u, 21);
    MD5_STEP(roundI, a, b, c, d, x(4), 0xf7537e82u, 6);
    MD5_STEP(roundI, d, a, b, c, x(11), 0xbd3af235u, 10);
    MD5_STEP(roundI, c, d, a, b, x(2), 0x2ad7d2bbu, 15);
    MD5_STEP(roundI, b, c, d, a, x(9), 0xeb86d391u, 21);

    m_state[0] += a;
    m_state[1] += b;
    m_state[2] += c;
    m_state[3] += d;
}

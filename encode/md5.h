// MD5 message digest (RFC 1321) of a message taken in pieces.
//
// Taking the digest does not end the message: the object finalises a copy of
// its running state, so later updates continue the same message and the next
// digest covers everything taken since the last reset.
#ifndef ZEMBO_ENCODE_MD5_H
#define ZEMBO_ENCODE_MD5_H

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

class MD5 {
public:
    // Each constructor starts a fresh message, then takes the given input.
    MD5();
    // Reads the stream to its end and closes it (see update(std::ifstream&)).
    explicit MD5(std::ifstream& stream);
    explicit MD5(const std::string& text);
    MD5(const void* input, size_t length);

    // Starts a new, empty message.
    void reset();

    // Append `length` bytes to the message.
    void update(const unsigned char* input, size_t length);
    void update(const void* input, size_t length);
    // Appends all of the string's bytes, zero bytes included.
    void update(const std::string& text);
    // Appends the rest of the stream (opened in binary mode), read in pieces
    // of 1024 bytes, then closes it. A stream already in a failed state is
    // neither read nor closed. Reading stops at the end of the stream or at
    // the first failed read; a failed read leaves the stream's bad bit set,
    // which is how a caller tells an incomplete message from a whole one.
    void update(std::ifstream& stream);

    // The 16 digest bytes of the message taken so far, kept inside the
    // object (valid while it lives). Finalises only when the message has
    // changed since the last digest.
    const unsigned char* digest();
    // The digest as 32 lower-case hexadecimal digits.
    std::string toString();
    // 2 x length lower-case hexadecimal digits of the bytes, high nibble
    // first.
    static std::string toHexString(const unsigned char* input, size_t length);

private:
    void final();
    void transform(const unsigned char* block);
    static void encode(const uint32_t* input, unsigned char* output, size_t length);
    static void decode(const unsigned char* input, uint32_t* output, size_t length);

    uint32_t m_state[4];          // chaining value A, B, C, D
    uint32_t m_count[2];          // message length in bits, low word first
    unsigned char m_buffer[64];   // partial block, (count / 8) mod 64 bytes valid
    unsigned char m_digest[16];   // last digest computed
    bool m_bFinished;             // m_digest is that of the message so far
};

#endif  // ZEMBO_ENCODE_MD5_H

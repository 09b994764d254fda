// An AES cipher over one key and IV that pads and chains whole messages.
#ifndef ZEMBO_ENCODE_AES_CIPHER_H
#define ZEMBO_ENCODE_AES_CIPHER_H

#include <cstddef>
#include <string>

// Chaining modes.
enum AesMode : int {
    Cbc = 0,
    Ecb = 1,      // every block on its own; the IV is not used
    Cfb128 = 2,   // 128-bit cipher feedback with a running keystream offset
};

// Holds the key and the IV that every call starts from; calls do not change
// the object. Messages are padded with p bytes of value p, p = 1..16, so a
// padding block is always added, in every mode.
class AesCipher {
public:
    // A key length of 16, 24 or 32 takes that many bytes of `key`, or the
    // build's default key when `key` is null; any other length leaves the
    // object without a key. A null `iv` takes the build's default IV.
    AesCipher(int keyLength, const unsigned char* key, const unsigned char* iv);
    ~AesCipher();

    AesCipher(const AesCipher&) = delete;
    AesCipher& operator=(const AesCipher&) = delete;

    // The padded input enciphered in `mode`, length + p bytes. `offset` is
    // read and written in Cfb128 only (see aes_process_cfb128), where it
    // must not be null. Empty for an object without a key, a mode other
    // than 0, 1 or 2, a negative length or a null Cfb128 offset.
    std::string encrypt(const unsigned char* input, int length, int mode, int* offset) const;

    // The input deciphered in `mode` with the padding stripped: the last
    // byte p, when 1..16, drops p bytes, otherwise nothing is dropped (the
    // other padding bytes are not checked). Empty when the length is 0 or
    // not a multiple of 16, and in the cases where encrypt() is empty.
    std::string decrypt(const unsigned char* input, int length, int mode, int* offset) const;

    // encrypt() and decrypt() into `output`, which has room for length + 16
    // bytes (encrypting) or `length` bytes (decrypting) and may be the input
    // itself; they return the number of bytes written, and write nothing
    // else. 0 where encrypt() and decrypt() give an empty result.
    size_t encryptInto(const unsigned char* input, int length, int mode, int* offset,
                       unsigned char* output) const;
    size_t decryptInto(const unsigned char* input, int length, int mode, int* offset,
                       unsigned char* output) const;

private:
    bool usable(int length, int mode, const int* offset) const;

    unsigned char m_defaultKey[16];
    unsigned char m_defaultIv[16];
    unsigned char m_key[32];   // zero beyond m_nKeyLen
    unsigned char m_iv[16];
    int m_nKeyLen;             // 16, 24, 32, or 0 without a key
    unsigned char* m_pIn;      // owned buffers, released by the destructor
    unsigned char* m_pOut;
};

#endif  // ZEMBO_ENCODE_AES_CIPHER_H

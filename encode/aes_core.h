// The AES block cipher (FIPS-197) with CBC and CFB-128 chaining (NIST SP
// 800-38A), over a key schedule that the caller keeps on its stack.
#ifndef ZEMBO_ENCODE_AES_CORE_H
#define ZEMBO_ENCODE_AES_CORE_H

#include <cstdint>

// Round keys of one key for one direction. m_pRoundKeys points into the
// record's own m_words, so a record is used where it was built, never copied.
struct AesKeySchedule {
    int m_nRounds;            // 10, 12 or 14
    uint32_t* m_pRoundKeys;   // &m_words[0]
    uint32_t m_words[68];     // four words per round key, bytes little-endian
};

// Direction flags of the processing functions: non-zero enciphers.
const int kAesDecrypt = 0;
const int kAesEncrypt = 1;

// Expand a key of `bits` = 128, 192 or 256 bits into the schedule of the
// forward cipher, or of the equivalent inverse cipher (round keys in reverse
// order, the inner ones through InvMixColumns). Any other size returns at
// once and leaves the record untouched. The decryption schedule's temporary
// forward schedule is wiped before returning.
void aes_key_schedule_encrypt(AesKeySchedule* schedule, const unsigned char* key, int bits);
void aes_key_schedule_decrypt(AesKeySchedule* schedule, const unsigned char* key, int bits);

// Enciphers (direction non-zero) or deciphers one 16-byte block with a
// schedule of the matching direction. Input and output may be the same.
void aes_process_block(const AesKeySchedule* schedule, int direction, const unsigned char* input,
                       unsigned char* output);

// CBC over the whole 16-byte blocks of `length` bytes (a trailing partial
// block is neither read nor written; a length of 0 or less does nothing).
// `iv` holds 16 bytes and ends as the last ciphertext block. Deciphering
// needs a decryption schedule. Input and output may be the same.
void aes_process_cbc(const AesKeySchedule* schedule, int direction, int length, unsigned char* iv,
                     const unsigned char* input, unsigned char* output);

// CFB-128 over `length` bytes, byte by byte from the keystream offset
// *offset into the 16-byte register `iv`: at offset 0 the register is
// replaced by its encipherment, and every byte of ciphertext goes back into
// the register. Both directions need an encryption schedule. An offset
// outside 0..15 is taken modulo 16 (two's complement, so -1 is 15); the
// offset after the last byte, 0..15, is written back. Input and output may be
// the same.
void aes_process_cfb128(const AesKeySchedule* schedule, int direction, int length, int* offset,
                        unsigned char* iv, const unsigned char* input, unsigned char* output);

#endif  // ZEMBO_ENCODE_AES_CORE_H

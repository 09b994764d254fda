// AES of whole narrow strings: one AesCipher per call.
#ifndef ZEMBO_ENCODE_AES_STR_H
#define ZEMBO_ENCODE_AES_STR_H

#include <cstddef>
#include <string>

// AesCipher(keyLength, key, iv).encrypt of all of data's bytes in `mode`;
// `offset` is the CFB-128 keystream offset (mode 2 only, read and written).
std::string encode_aes_str(int keyLength, const unsigned char* key, const unsigned char* iv,
                           std::string data, int mode, int* offset);

// The same cipher's decrypt of all of data's bytes: the plaintext without
// its padding, empty when data's length is 0 or not a multiple of 16.
std::string decode_aes_str(int keyLength, const unsigned char* key, const unsigned char* iv,
                           std::string data, int mode, int* offset);

// The most bytes that enciphering `length` bytes gives (always that many).
size_t encode_aes_bound(size_t length);

// encode_aes_str and decode_aes_str of `length` bytes at `data`, read in
// place, into `out`, which has room for encode_aes_bound(length) or `length`
// bytes; they return the number of bytes written and write nothing else.
size_t encode_aes_into(int keyLength, const unsigned char* key, const unsigned char* iv,
                       const char* data, size_t length, int mode, int* offset, char* out);
size_t decode_aes_into(int keyLength, const unsigned char* key, const unsigned char* iv,
                       const char* data, size_t length, int mode, int* offset, char* out);

#endif  // ZEMBO_ENCODE_AES_STR_H

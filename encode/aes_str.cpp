/*
 * Runs each string through an AesCipher built for that one call, so the cipher and its key copy
 * last no longer than the call. Only the caller's `offset` can carry anything on to the next.
 */
#include "encode/aes_str.h"

#include <climits>

#include "encode/aes_cipher.h"

namespace {

// The pointer leads into the string's own buffer and holds only while that string lives unchanged.
const unsigned char* bytesOf(const std::string& data)
{
    return reinterpret_cast<const unsigned char*>(data.data());
}

// Lengths beyond an int are refused by AesCipher as a negative length.
int lengthOf(const std::string& data)
{
    return data.size() > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(data.size());
}

}  // namespace

std::string encode_aes_str(int keyLength, const unsigned char* key, const unsigned char* iv,
                           std::string data, int mode, int* offset)
{
    const AesCipher aes(keyLength, key, iv);
    return aes.encrypt(bytesOf(data), lengthOf(data), mode, offset);
}

std::string decode_aes_str(int keyLength, const unsigned char* key, const unsigned char* iv,
                           std::string data, int mode, int* offset)
{
    const AesCipher aes(keyLength, key, iv);
    return aes.decrypt(bytesOf(data), lengthOf(data), mode, offset);
}

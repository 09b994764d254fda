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
int lengthOf(size_t length)
{
    return length > static_cast<size_t>(INT_MAX) ? -1 : static_cast<int>(length);
}

}  // namespace

std::string encode_aes_str(int keyLength, const unsigned char* key, const unsigned char* iv,
                           std::string data, int mode, int* offset)
{
    const AesCipher aes(keyLength, key, iv);
    return aes.encrypt(bytesOf(data), lengthOf(data.size()), mode, offset);
}

std::string decode_aes_str(int keyLength, const unsigned char* key, const unsigned char* iv,
                           std::string data, int mode, int* offset)
{
    const AesCipher aes(keyLength, key, iv);
    return aes.decrypt(bytesOf(data), lengthOf(data.size()), mode, offset);
}

size_t encode_aes_bound(size_t length)
{
    return length + 16 - length % 16;
}

size_t encode_aes_into(int keyLength, const unsigned char* key, const unsigned char* iv,
                       const char* data, size_t length, int mode, int* offset, char* out)
{
    const AesCipher aes(keyLength, key, iv);
    return aes.encryptInto(reinterpret_cast<const unsigned char*>(data), lengthOf(length), mode,
                           offset, reinterpret_cast<unsigned char*>(out));
}

size_t decode_aes_into(int keyLength, const unsigned char* key, const unsigned char* iv,
                       const char* data, size_t length, int mode, int* offset, char* out)
{
    const AesCipher aes(keyLength, key, iv);
    return aes.decryptInto(reinterpret_cast<const unsigned char*>(data), lengthOf(length), mode,
                           offset, reinterpret_cast<unsigned char*>(out));
}

/*
 * Builds the AES tables at compile time, expands keys into a caller's schedule, and runs single
 * blocks, CBC and CFB-128 over it. A block is loaded as four little-endian column words, XORed
 * with the first round key, taken through table rounds and a last S-box round, then stored. A
 * schedule has to be expanded before a processing call, and in the matching direction, except that
 * CFB-128 uses the forward one both ways. The tables are constant; chaining state lives in the
 * caller's `iv` and `offset`, which are written back so that a further call continues the same
 * stream.
 */
#include "encode/aes_core.h"

#include <cstring>

// On a big-endian machine load32 would put byte 0 at the top of the word, and column(),
// byte0..byte3 and the round constants would all pick the wrong bytes.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__,
              "state words are loaded straight from little-endian memory");

namespace {

// ---- tables, computed by the compiler from the field GF(2^8) ---------------

constexpr uint8_t timesX(uint8_t a)
{
    // Multiplies by x and reduces: 0x80 shifts to 0x100, the XOR gives 0x11b, and the cast leaves
    // 0x1b.
    return static_cast<uint8_t>((a << 1) ^ ((a & 0x80) != 0 ? 0x1b : 0x00));
}

// Shift-and-add product: each set bit of b adds (XORs) a times that power of x. For 0x57 times 3,
// 0x57 ^ 0xae gives 0xf9.
constexpr uint8_t multiply(uint8_t a, uint8_t b)
{
    uint8_t product = 0;
    while (b != 0) {
        if ((b & 1) != 0) {
            product ^= a;
        }
        a = timesX(a);
        b = static_cast<uint8_t>(b >> 1);
    }
    return product;
}

// a^254, the multiplicative inverse (0 for 0).
constexpr uint8_t inverse(uint8_t a)
{
    uint8_t result = 1;
    uint8_t power = a;
    // Square-and-multiply: 254 is binary 11111110, so a itself is left out and the squares a^2,
    // a^4 up to a^128 are multiplied together, their exponents adding up to 254.
    for (int exponent = 254; exponent != 0; exponent >>= 1) {
        if ((exponent & 1) != 0) {
            result = multiply(result, power);
        }
        power = multiply(power, power);
    }
    return a == 0 ? 0 : result;
}

// The shift runs on a promoted int; the cast cuts what passed bit 7 and the right shift brings it
// back at the bottom, so 0x81 by 1 gives 0x03.
constexpr uint8_t rotateByte(uint8_t a, int shift)
{
    return static_cast<uint8_t>((a << shift) | (a >> (8 - shift)));
}

constexpr uint32_t rotateWord(uint32_t w, int shift)
{
    // Shift 0, which makeTables asks for at k = 0, is handled apart because shifting a 32-bit word
    // by 32 is undefined.
    return shift == 0 ? w : (w << shift) | (w >> (32 - shift));
}

// Column word of four bytes, b0 in the low byte.
constexpr uint32_t column(uint8_t b0, uint8_t b1, uint8_t b2, uint8_t b3)
{
    return static_cast<uint32_t>(b0) | (static_cast<uint32_t>(b1) << 8) |
           (static_cast<uint32_t>(b2) << 16) | (static_cast<uint32_t>(b3) << 24);
}

struct Tables {
    uint32_t te[4][256];    // S-box value through MixColumns, rotated by 8k bits
    uint32_t td[4][256];    // inverse S-box value through InvMixColumns, likewise
    uint8_t sbox[256];
    uint8_t inverseSbox[256];
};

constexpr Tables makeTables()
{
    Tables t{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t b = inverse(static_cast<uint8_t>(x));
        // The S-box's affine step over the inverse. For x = 0 the inverse is 0, so s is 0x63 and
        // inverseSbox[0x63] becomes 0.
        const uint8_t s = static_cast<uint8_t>(b ^ rotateByte(b, 1) ^ rotateByte(b, 2) ^
                                               rotateByte(b, 3) ^ rotateByte(b, 4) ^ 0x63);
        t.sbox[x] = s;
        t.inverseSbox[s] = static_cast<uint8_t>(x);
    }
    // Needs its own pass: the first loop fills inverseSbox in the scattered order of s, so it is
    // complete only once that loop has ended.
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = t.sbox[x];
        const uint8_t v = t.inverseSbox[x];
        // The bytes are one MixColumns column, low byte first. For x = 0, s = 0x63 gives 0xc6,
        // 0x63, 0x63, 0xa5, the word 0xa56363c6.
        const uint32_t forward = column(multiply(s, 2), s, s, multiply(s, 3));
        const uint32_t backward =
            column(multiply(v, 14), multiply(v, 9), multiply(v, 13), multiply(v, 11));
        // Table k serves the byte in row k of a column, so a round needs four lookups and XORs per
        // word and no rotation.
        for (int k = 0; k < 4; ++k) {
            t.te[k][x] = rotateWord(forward, 8 * k);
            t.td[k][x] = rotateWord(backward, 8 * k);
        }
    }
    return t;
}

// Being constexpr, the tables exist before any code runs, so no start-up order or first-use guard
// is involved.
alignas(64) constexpr Tables kTables = makeTables();

const uint32_t (&Te0)[256] = kTables.te[0];
const uint32_t (&Te1)[256] = kTables.te[1];
const uint32_t (&Te2)[256] = kTables.te[2];
const uint32_t (&Te3)[256] = kTables.te[3];
const uint32_t (&Td0)[256] = kTables.td[0];
const uint32_t (&Td1)[256] = kTables.td[1];
const uint32_t (&Td2)[256] = kTables.td[2];
const uint32_t (&Td3)[256] = kTables.td[3];
const uint8_t (&Sbox)[256] = kTables.sbox;
const uint8_t (&InverseSbox)[256] = kTables.inverseSbox;

// The constant sits in the low byte because that is the first byte of a little-endian word. Ten
// are enough: 128-bit keys use all ten, the last at word 40, and longer keys use fewer.
const uint32_t kRoundConstants[10] = {0x01, 0x02, 0x04, 0x08, 0x10,
                                      0x20, 0x40, 0x80, 0x1b, 0x36};

// ---- helpers ------------------------------------------------------------------

inline uint32_t load32(const unsigned char* p)
{
    // memcpy rather than a pointer cast, since the caller's buffer may have any alignment.
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

inline void store32(unsigned char* p, uint32_t w)
{
    std::memcpy(p, &w, 4);
}

inline uint32_t byte0(uint32_t w) { return w & 0xff; }
inline uint32_t byte1(uint32_t w) { return (w >> 8) & 0xff; }
inline uint32_t byte2(uint32_t w) { return (w >> 16) & 0xff; }
inline uint32_t byte3(uint32_t w) { return w >> 24; }

inline uint32_t subWord(uint32_t w)
{
    return column(Sbox[byte0(w)], Sbox[byte1(w)], Sbox[byte2(w)], Sbox[byte3(w)]);
}

inline uint32_t inverseMixColumn(uint32_t w)
{
    // The Td tables contain the inverse S-box, so looking up Sbox first cancels it and leaves
    // InvMixColumns alone.
    return Td0[Sbox[byte0(w)]] ^ Td1[Sbox[byte1(w)]] ^ Td2[Sbox[byte2(w)]] ^ Td3[Sbox[byte3(w)]];
}

void wipe(void* data, size_t size)
{
    // Writing through volatile keeps the compiler from dropping stores to an object that is not
    // read again.
    volatile unsigned char* p = static_cast<volatile unsigned char*>(data);
    while (size-- != 0) {
        *p++ = 0;
    }
}

// One forward round from state s into t with round key k.
#define AES_FORWARD_ROUND(t, s, k)                                                            \
    do {                                                                                      \
        (t)[0] = Te0[byte0((s)[0])] ^ Te1[byte1((s)[1])] ^ Te2[byte2((s)[2])] ^               \
                 Te3[byte3((s)[3])] ^ (k)[0];                                                 \
        (t)[1] = Te0[byte0((s)[1])] ^ Te1[byte1((s)[2])] ^ Te2[byte2((s)[3])] ^               \
                 Te3[byte3((s)[0])] ^ (k)[1];                                                 \
        (t)[2] = Te0[byte0((s)[2])] ^ Te1[byte1((s)[3])] ^ Te2[byte2((s)[0])] ^               \
                 Te3[byte3((s)[1])] ^ (k)[2];                                                 \
        (t)[3] = Te0[byte0((s)[3])] ^ Te1[byte1((s)[0])] ^ Te2[byte2((s)[1])] ^               \
                 Te3[byte3((s)[2])] ^ (k)[3];                                                 \
    } while (0)

// One round of the equivalent inverse cipher.
#define AES_INVERSE_ROUND(t, s, k)                                                            \
    do {                                                                                      \
        (t)[0] = Td0[byte0((s)[0])] ^ Td1[byte1((s)[3])] ^ Td2[byte2((s)[2])] ^               \
                 Td3[byte3((s)[1])] ^ (k)[0];                                                 \
        (t)[1] = Td0[byte0((s)[1])] ^ Td1[byte1((s)[0])] ^ Td2[byte2((s)[3])] ^               \
                 Td3[byte3((s)[2])] ^ (k)[1];                                                 \
        (t)[2] = Td0[byte0((s)[2])] ^ Td1[byte1((s)[1])] ^ Td2[byte2((s)[0])] ^               \
                 Td3[byte3((s)[3])] ^ (k)[2];                                                 \
        (t)[3] = Td0[byte0((s)[3])] ^ Td1[byte1((s)[2])] ^ Td2[byte2((s)[1])] ^               \
                 Td3[byte3((s)[0])] ^ (k)[3];                                                 \
    } while (0)

// Enciphers the state words in place.
inline void encryptWords(const AesKeySchedule* schedule, uint32_t* state)
{
    const uint32_t* k = schedule->m_pRoundKeys;
    uint32_t s[4] = {state[0] ^ k[0], state[1] ^ k[1], state[2] ^ k[2], state[3] ^ k[3]};
    uint32_t t[4];
    // Two rounds per pass, s to t and back, save copying the state. Leaving in the middle ends
    // with the state in t and k at the last round key: with 10 rounds, five passes make nine table
    // rounds and k stands at word 40. This relies on an even round count.
    for (int pairs = schedule->m_nRounds >> 1;;) {
        AES_FORWARD_ROUND(t, s, k + 4);
        k += 8;
        if (--pairs == 0) {
            break;
        }
        AES_FORWARD_ROUND(s, t, k);
    }
    // The last round has no MixColumns, so it takes plain S-box bytes instead of the Te tables;
    // the shifted column indices are ShiftRows.
    state[0] = column(Sbox[byte0(t[0])], Sbox[byte1(t[1])], Sbox[byte2(t[2])], Sbox[byte3(t[3])]) ^ k[0];
    state[1] = column(Sbox[byte0(t[1])], Sbox[byte1(t[2])], Sbox[byte2(t[3])], Sbox[byte3(t[0])]) ^ k[1];
    state[2] = column(Sbox[byte0(t[2])], Sbox[byte1(t[3])], Sbox[byte2(t[0])], Sbox[byte3(t[1])]) ^ k[2];
    state[3] = column(Sbox[byte0(t[3])], Sbox[byte1(t[0])], Sbox[byte2(t[1])], Sbox[byte3(t[2])]) ^ k[3];
}

// Deciphers the state words in place with a decryption schedule.
inline void decryptWords(const AesKeySchedule* schedule, uint32_t* state)
{
    const uint32_t* k = schedule->m_pRoundKeys;
    uint32_t s[4] = {state[0] ^ k[0], state[1] ^ k[1], state[2] ^ k[2], state[3] ^ k[3]};
    uint32_t t[4];
    // Same pairing as in encryptWords. The table round applies InvMixColumns before the key is
    // added, which is why the inner round keys must have gone through it too.
    for (int pairs = schedule->m_nRounds >> 1;;) {
        AES_INVERSE_ROUND(t, s, k + 4);
        k += 8;
        if (--pairs == 0) {
            break;
        }
        AES_INVERSE_ROUND(s, t, k);
    }
    const uint8_t* v = InverseSbox;
    // InvShiftRows picks columns in the opposite direction to encryptWords: 0, 3, 2, 1 here
    // against 0, 1, 2, 3 there.
    state[0] = column(v[byte0(t[0])], v[byte1(t[3])], v[byte2(t[2])], v[byte3(t[1])]) ^ k[0];
    state[1] = column(v[byte0(t[1])], v[byte1(t[0])], v[byte2(t[3])], v[byte3(t[2])]) ^ k[1];
    state[2] = column(v[byte0(t[2])], v[byte1(t[1])], v[byte2(t[0])], v[byte3(t[3])]) ^ k[2];
    state[3] = column(v[byte0(t[3])], v[byte1(t[2])], v[byte2(t[1])], v[byte3(t[0])]) ^ k[3];
}

inline void loadBlock(const unsigned char* p, uint32_t* w)
{
    w[0] = load32(p);
    w[1] = load32(p + 4);
    w[2] = load32(p + 8);
    w[3] = load32(p + 12);
}

inline void storeBlock(unsigned char* p, const uint32_t* w)
{
    store32(p, w[0]);
    store32(p + 4, w[1]);
    store32(p + 8, w[2]);
    store32(p + 12, w[3]);
}

}  // namespace

void aes_key_schedule_encrypt(AesKeySchedule* schedule, const unsigned char* key, int bits)
{
    if (bits != 128 && bits != 192 && bits != 256) {
        return;
    }
    const int keyWords = bits / 32;
    // 4, 6 or 8 key words give 10, 12 or 14 rounds.
    schedule->m_nRounds = keyWords + 6;
    schedule->m_pRoundKeys = schedule->m_words;
    uint32_t* w = schedule->m_words;
    // 44, 52 or 60 words, within the 68 of m_words.
    const int total = 4 * (schedule->m_nRounds + 1);
    for (int i = 0; i < keyWords; ++i) {
        w[i] = load32(key + 4 * i);
    }
    // Each new word is the one keyWords back XORed with the previous word, which is transformed
    // first at every multiple of keyWords.
    for (int i = keyWords; i < total; ++i) {
        uint32_t temp = w[i - 1];
        if (i % keyWords == 0) {
            // RotWord moves byte 0 to the top: a right rotation of the word.
            temp = subWord(rotateWord(temp, 24)) ^ kRoundConstants[i / keyWords - 1];
        } else if (keyWords > 6 && i % keyWords == 4) {
            // Reached with 256-bit keys only, where the word halfway through each group of eight
            // also passes the S-box, without rotation or constant.
            temp = subWord(temp);
        }
        w[i] = w[i - keyWords] ^ temp;
    }
}

void aes_key_schedule_decrypt(AesKeySchedule* schedule, const unsigned char* key, int bits)
{
    if (bits != 128 && bits != 192 && bits != 256) {
        return;
    }
    AesKeySchedule cty;
    aes_key_schedule_encrypt(&cty, key, bits);
    const int rounds = cty.m_nRounds;
    schedule->m_nRounds = rounds;
    schedule->m_pRoundKeys = schedule->m_words;
    for (int round = 0; round <= rounds; ++round) {
        // Reverses the order by round, not by word: with 10 rounds, round 0 takes words 40..43 in
        // their own order.
        const uint32_t* from = &cty.m_words[4 * (rounds - round)];
        uint32_t* to = &schedule->m_words[4 * round];
        // The outer keys are XORed outside the table rounds, so they stay as they are.
        const bool outer = round == 0 || round == rounds;
        for (int j = 0; j < 4; ++j) {
            to[j] = outer ? from[j] : inverseMixColumn(from[j]);
        }
    }
    wipe(&cty, sizeof cty);
}

void aes_process_block(const AesKeySchedule* schedule, int direction, const unsigned char* input,
                       unsigned char* output)
{
    uint32_t state[4];
    loadBlock(input, state);
    if (direction != kAesDecrypt) {
        encryptWords(schedule, state);
    } else {
        decryptWords(schedule, state);
    }
    storeBlock(output, state);
}

void aes_process_cbc(const AesKeySchedule* schedule, int direction, int length, unsigned char* iv,
                     const unsigned char* input, unsigned char* output)
{
    // Works on a copy of the IV; the caller's bytes change only at the end.
    uint32_t chain[4];
    loadBlock(iv, chain);
    for (; length >= 16; length -= 16, input += 16, output += 16) {
        uint32_t block[4];
        loadBlock(input, block);
        if (direction != kAesDecrypt) {
            for (int j = 0; j < 4; ++j) {
                chain[j] ^= block[j];
            }
            encryptWords(schedule, chain);
            storeBlock(output, chain);
        } else {
            uint32_t plain[4] = {block[0], block[1], block[2], block[3]};
            decryptWords(schedule, plain);
            // The ciphertext was kept in `block`, so it can still become the next chain value when
            // output overwrites input.
            for (int j = 0; j < 4; ++j) {
                plain[j] ^= chain[j];
                chain[j] = block[j];
            }
            storeBlock(output, plain);
        }
    }
    storeBlock(iv, chain);
}

void aes_process_cfb128(const AesKeySchedule* schedule, int direction, int length, int* offset,
                        unsigned char* iv, const unsigned char* input, unsigned char* output)
{
    const bool encrypting = direction != kAesDecrypt;
    unsigned int n = static_cast<unsigned int>(*offset) & 15u;
    int i = 0;
    // Byte at a time while the register is part used, then whole blocks, then
    // the rest; every path gives the same bytes as the byte loop alone.
    auto stepByte = [&]() {
        // A fresh keystream block is made only when all 16 register bytes have been used.
        if (n == 0) {
            uint32_t reg[4];
            loadBlock(iv, reg);
            encryptWords(schedule, reg);
            storeBlock(iv, reg);
        }
        // The input byte is read before the output is written, because deciphering in place still
        // needs it for the register.
        const unsigned char in = input[i];
        output[i] = static_cast<unsigned char>(in ^ iv[n]);
        iv[n] = encrypting ? output[i] : in;
        n = (n + 1) & 15u;
        ++i;
    };
    // For 20 bytes at offset 5, this loop takes 11 and brings n to 0; the 9 left are too few for a
    // block and go to the last loop, which ends at offset 9.
    while (i < length && n != 0) {
        stepByte();
    }
    // Bytes can remain here only when n is 0, so the register is due for encipherment and whole
    // blocks line up with it.
    if (length - i >= 16) {
        uint32_t reg[4];
        loadBlock(iv, reg);
        for (; length - i >= 16; i += 16) {
            uint32_t block[4];
            loadBlock(input + i, block);
            encryptWords(schedule, reg);
            for (int j = 0; j < 4; ++j) {
                const uint32_t out = block[j] ^ reg[j];
                // The register takes the ciphertext in either direction: the result when
                // enciphering, the input when deciphering.
                reg[j] = encrypting ? out : block[j];
                block[j] = out;
            }
            storeBlock(output + i, block);
        }
        // The last loop and the caller continue from `iv`, so the register has to be back in it
        // first.
        storeBlock(iv, reg);
    }
    while (i < length) {
        stepByte();
    }
    *offset = static_cast<int>(n);
}

/*
 * Undoes XXTEA on a script chunk. The bytes are packed into 32-bit words, deciphered in place
 * under a 128-bit key, and unpacked again once the length in the last word proves plausible. That
 * length check is the only test of the result.
 */
#include "script/Xxtea.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const uint32_t kDelta = 0x9E3779B9u;

uint32_t readWord(const unsigned char* p, size_t available) {
    uint32_t word = 0;
    // Bytes past the end count as zero. The cast comes before the shift so that a high byte moved
    // up by 24 stays unsigned.
    for (size_t i = 0; i < 4 && i < available; ++i) word |= static_cast<uint32_t>(p[i]) << (8 * i);
    return word;
}

void decipherWords(uint32_t* v, uint32_t n, const uint32_t k[4]) {
    // Short payloads get more rounds: 2 words take 6 + 26 = 32, 60 words take 6. The sum starts at
    // its final value and steps down to zero.
    uint32_t rounds = 6 + 52 / n;
    uint32_t sum = rounds * kDelta;
    uint32_t y = v[0];
    uint32_t z;
    while (rounds-- > 0) {
        uint32_t e = (sum >> 2) & 3;
        uint32_t p;
        for (p = n - 1; p > 0; --p) {
            z = v[p - 1];
            y = v[p] -= (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        }
        z = v[n - 1];
        // The loop left p at 0, so the key word here is k[e].
        y = v[0] -= (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        sum -= kDelta;
    }
}

}  // namespace

unsigned char* xxtea_decode_buffer(const unsigned char* payload, size_t length, const unsigned char* key,
                                   size_t keyLength, size_t* plainLength) {
    if (plainLength) *plainLength = 0;
    size_t wordCount = (length + 3) / 4;
    // The upper limit keeps 4 * n below within 32 bits.
    if (!payload || wordCount <= 1 || wordCount > UINT32_MAX / 4) return nullptr;

    unsigned char keyBlock[16] = {0};
    if (key) std::memcpy(keyBlock, key, keyLength < 16 ? keyLength : 16);
    uint32_t k[4];
    for (int i = 0; i < 4; ++i) k[i] = readWord(keyBlock + 4 * i, 4);

    std::vector<uint32_t> words(wordCount);
    for (size_t i = 0; i < wordCount; ++i) words[i] = readWord(payload + 4 * i, length - 4 * i);
    uint32_t n = static_cast<uint32_t>(wordCount);
    decipherWords(words.data(), n, k);

    uint32_t plain = words[n - 1];
    // The text fills the words before the last, with at most three bytes of padding: for n = 3,
    // lengths 5 to 8 pass.
    if (plain < 4 * n - 7 || plain > 4 * n - 4) return nullptr;
    auto* out = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(plain) + 1));
    if (!out) return nullptr;
    for (uint32_t i = 0; i < plain; ++i) out[i] = static_cast<unsigned char>(words[i / 4] >> (8 * (i % 4)));
    out[plain] = 0;
    if (plainLength) *plainLength = plain;
    return out;
}

// The test side's XXTEA encoder: makes enciphered chunks the way the
// client's packaging tool does (sign, then the payload words with the plain
// length in the last word), so the host's decoder is checked against an
// independent writer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace script_test {

inline void xxteaEncipherWords(std::vector<uint32_t>& v, const std::string& key) {
    uint32_t k[4] = {0, 0, 0, 0};
    for (size_t i = 0; i < 16 && i < key.size(); ++i)
        k[i / 4] |= static_cast<uint32_t>(static_cast<unsigned char>(key[i])) << (8 * (i % 4));
    const uint32_t n = static_cast<uint32_t>(v.size());
    const uint32_t delta = 0x9E3779B9u;
    uint32_t rounds = 6 + 52 / n;
    uint32_t sum = 0;
    uint32_t z = v[n - 1];
    uint32_t y;
    while (rounds-- > 0) {
        sum += delta;
        uint32_t e = (sum >> 2) & 3;
        uint32_t p;
        for (p = 0; p < n - 1; ++p) {
            y = v[p + 1];
            z = v[p] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
        }
        y = v[0];
        z = v[n - 1] += (((z >> 5) ^ (y << 2)) + ((y >> 3) ^ (z << 4))) ^ ((sum ^ y) + (k[(p & 3) ^ e] ^ z));
    }
}

inline std::string wordsToBytes(const std::vector<uint32_t>& words) {
    std::string bytes;
    for (uint32_t w : words)
        for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((w >> (8 * i)) & 0xFF));
    return bytes;
}

// sign + enciphered words of the given plain words (the caller chooses the
// length word, so damaged chunks can be made too).
inline std::string encipherWords(std::vector<uint32_t> words, const std::string& key,
                                 const std::string& sign) {
    xxteaEncipherWords(words, key);
    return sign + wordsToBytes(words);
}

// The enciphered form of `plain`.
inline std::string encipher(const std::string& plain, const std::string& key, const std::string& sign) {
    std::vector<uint32_t> words((plain.size() + 3) / 4 + 1, 0);
    for (size_t i = 0; i < plain.size(); ++i)
        words[i / 4] |= static_cast<uint32_t>(static_cast<unsigned char>(plain[i])) << (8 * (i % 4));
    words.back() = static_cast<uint32_t>(plain.size());
    return encipherWords(words, key, sign);
}

}  // namespace script_test

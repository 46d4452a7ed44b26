/*
 * Turns the text of a tile layer into 32-bit tile ids. CSV text becomes ids directly in
 * parseCsvTiles; base64 text becomes bytes in decodeBase64, which inflateExactly can expand when
 * they are compressed, and tilesFromBytes joins the bytes into ids. Each step reports failure only
 * through its return value and may leave a partial result behind, so an output counts only after
 * true.
 */
#include "engine/tilemap/TileDataDecoding.h"

#include <zlib.h>

#include <algorithm>
#include <climits>

namespace veng {
namespace tmx {

namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// 0..63, or -1 for a character outside the alphabet.
int base64Digit(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

}  // namespace

bool parseCsvTiles(const char* text, std::size_t length, std::vector<std::uint32_t>* tiles) {
    if (!tiles || (!text && length > 0)) return false;
    tiles->clear();
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < length && isSpace(text[i])) ++i;
    };
    skipSpace();
    if (i == length) return true;  // no data at all
    while (true) {
        skipSpace();
        if (i == length || text[i] < '0' || text[i] > '9') return false;
        std::uint64_t value = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            value = value * 10 + static_cast<std::uint64_t>(text[i] - '0');
            // Tested after each digit, so value is at most 4294967295 before the next
            // multiplication and the 64-bit sum cannot wrap, however many digits follow.
            if (value > UINT32_MAX) return false;
            ++i;
        }
        tiles->push_back(static_cast<std::uint32_t>(value));
        skipSpace();
        if (i == length) return true;
        if (text[i] != ',') return false;
        ++i;
        skipSpace();
        // "1,2," ends here with two ids, while "1,,2" goes round again and fails at the digit
        // test.
        if (i == length) return true;  // one closing comma
    }
}

bool decodeBase64(const char* text, std::size_t length, std::vector<unsigned char>* bytes) {
    if (!bytes || (!text && length > 0)) return false;
    bytes->clear();
    bytes->reserve(length / 4 * 3);
    // Collects four digits of 6 bits, the first one highest, which make three bytes: "AQAA" is 0,
    // 16, 0, 0, so group becomes 0x010000 and the bytes are 1, 0, 0.
    std::uint32_t group = 0;
    int digits = 0;
    int padding = 0;
    for (std::size_t i = 0; i < length; ++i) {
        const char c = text[i];
        if (isSpace(c)) continue;
        if (c == '=') {
            // Padding completes the last group of 2 or 3 digits.
            if (digits < 2) return false;
            ++padding;
            ++digits;
            // Padding shifts in zero bits, so the real bits end up where a full group has them:
            // "AQ==" also reaches 0x010000, but only its first byte, 1, is kept.
            group <<= 6;
            if (digits == 4) {
                if (padding > 2) return false;
                bytes->push_back(static_cast<unsigned char>(group >> 16));
                if (padding == 1) bytes->push_back(static_cast<unsigned char>(group >> 8));
                digits = 0;
                group = 0;
            }
            continue;
        }
        const int d = base64Digit(c);
        if (d < 0 || padding > 0) return false;  // nothing may follow the padding
        group = (group << 6) | static_cast<std::uint32_t>(d);
        if (++digits == 4) {
            bytes->push_back(static_cast<unsigned char>(group >> 16));
            bytes->push_back(static_cast<unsigned char>(group >> 8));
            bytes->push_back(static_cast<unsigned char>(group));
            digits = 0;
            group = 0;
        }
    }
    // A group left open fails, so "AQ" without its padding is refused.
    return digits == 0;
}

bool inflateExactly(const std::vector<unsigned char>& compressed, bool gzip, std::size_t expected,
                    std::vector<unsigned char>* bytes) {
    if (!bytes) return false;
    bytes->clear();
    // avail_in is an unsigned int; a larger size would be cut short by the cast below.
    if (compressed.size() > UINT_MAX) return false;
    z_stream stream{};
    // 15 bits of window; +16 asks for the gzip wrapper instead of zlib's.
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK) return false;
    stream.next_in = const_cast<Bytef*>(compressed.data());
    stream.avail_in = static_cast<uInt>(compressed.size());
    // One byte beyond the expected size lets a stream that holds more show it.
    const std::size_t limit = expected + 1;
    unsigned char chunk[16384];
    int status = Z_OK;
    while (status == Z_OK) {
        stream.next_out = chunk;
        stream.avail_out = sizeof chunk;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        const std::size_t produced = sizeof chunk - stream.avail_out;
        if (produced == 0 && status == Z_OK) {
            status = Z_BUF_ERROR;  // no progress: the input ended inside the stream
            break;
        }
        // Tested before the insert, so bytes never holds more than limit, even when a small stream
        // inflates to a huge output.
        if (bytes->size() + produced > limit) {
            status = Z_DATA_ERROR;
            break;
        }
        bytes->insert(bytes->end(), chunk, chunk + produced);
    }
    // Input left over after the end of the stream, such as a second gzip member, makes the data
    // count as not whole.
    const bool whole = status == Z_STREAM_END && stream.avail_in == 0;
    // The loop leaves by break rather than return so that zlib's state is freed here on failure
    // too.
    inflateEnd(&stream);
    return whole && bytes->size() == expected;
}

bool tilesFromBytes(const std::vector<unsigned char>& bytes, std::vector<std::uint32_t>* tiles) {
    if (!tiles || bytes.size() % 4 != 0) return false;
    tiles->resize(bytes.size() / 4);
    for (std::size_t i = 0; i < tiles->size(); ++i) {
        // Joining the bytes by shifts gives the same ids on any host byte order: 01 00 00 80
        // becomes 0x80000001, id 1 with the horizontal flip bit.
        const unsigned char* b = &bytes[i * 4];
        (*tiles)[i] = static_cast<std::uint32_t>(b[0]) | static_cast<std::uint32_t>(b[1]) << 8 |
                      static_cast<std::uint32_t>(b[2]) << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    return true;
}

}  // namespace tmx
}  // namespace veng

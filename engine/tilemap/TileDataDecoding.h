// Decoders for the tile data of a TMX layer: comma-separated ids, base64,
// and zlib or gzip compression. Each reads only inside the text or bytes it
// is given and fails, rather than guesses, on anything malformed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace veng {
namespace tmx {

// Comma-separated unsigned 32-bit ids, with any white space around them; a
// single comma may end the list. False for an empty item, a sign, a value
// above 4294967295 or any other character.
bool parseCsvTiles(const char* text, std::size_t length, std::vector<std::uint32_t>* tiles);

// Base64 with white space anywhere; '=' only as the final padding. False
// for any other character or a length that is not whole.
bool decodeBase64(const char* text, std::size_t length, std::vector<unsigned char>* bytes);

// Inflates a zlib (or, with `gzip`, gzip) stream that must hold exactly
// `expected` bytes: false for a corrupt or truncated stream, one that holds
// more, or trailing bytes after its end. Memory grows with the output, so
// a claimed size is never allocated ahead of the data that fills it.
bool inflateExactly(const std::vector<unsigned char>& compressed, bool gzip, std::size_t expected,
                    std::vector<unsigned char>* bytes);

// Little-endian 32-bit ids; false unless the length is a multiple of 4.
bool tilesFromBytes(const std::vector<unsigned char>& bytes, std::vector<std::uint32_t>* tiles);

}  // namespace tmx
}  // namespace veng

// XXTEA block decryption of enciphered script chunks.
#pragma once

#include <cstddef>

// Deciphers `length` payload bytes with the key (its first 16 bytes, padded
// with zero bytes to 16). The payload is read as little-endian 32-bit words
// whose last word holds the plain length. Returns a new malloc'd buffer with
// the plain bytes and one NUL byte after them, and the plain length in
// *plainLength; or null (and 0) when the payload has fewer than two words or
// the length word is out of range. The caller frees the buffer.
unsigned char* xxtea_decode_buffer(const unsigned char* payload, size_t length, const unsigned char* key,
                                   size_t keyLength, size_t* plainLength);

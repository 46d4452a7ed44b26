/*
 * Keeps bytes in one heap block, with a write position, a read position and a length that bounds
 * reads. Writes go through write, which calls grow when room is short or the block is lent, and
 * then moves the length up to the write position. The _lent flag decides whether the block may be
 * freed, so clearHeader resets it together with the pointer and the counters.
 */
#include "net/CByteBuffer.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

CByteBuffer::CByteBuffer(int32_t byteOrder) : _byteOrder(byteOrder) {}

CByteBuffer::~CByteBuffer() { release(); }

void CByteBuffer::clearHeader() {
    _data = nullptr;
    _capacity = _writePos = _readPos = _length = 0;
    _lent = false;
}

void CByteBuffer::release() {
    if (!_lent) std::free(_data);
    clearHeader();
}

bool CByteBuffer::grow(uint32_t need) {
    // Whole kilobytes, not geometric: the smallest multiple of 1024 >= need.
    const uint64_t rounded = (static_cast<uint64_t>(need) + GrowthStep - 1) / GrowthStep * GrowthStep;
    // A need above 4294966272 rounds up to 2^32, which the 32-bit capacity cannot hold. For
    // smaller values, 1024 stays 1024 and 1025 becomes 2048.
    if (rounded > UINT32_MAX) return false;
    // The old block is freed only after this succeeds, so a failed grow leaves the buffer as it
    // was.
    auto* block = static_cast<unsigned char*>(std::calloc(rounded, 1));
    if (!block) return false;
    if (_data && _writePos) std::memcpy(block, _data, _writePos);
    if (!_lent) std::free(_data);
    _data = block;
    _capacity = static_cast<uint32_t>(rounded);
    _lent = false;
    return true;
}

uint32_t CByteBuffer::write(const void* source, uint32_t n) {
    if (n == 0 || !source) return 0;
    const uint64_t need = static_cast<uint64_t>(_writePos) + n;
    if (need > UINT32_MAX) return 0;
    // A lent block is never written: the first write moves into an own block.
    if ((need > _capacity || _lent) && !grow(static_cast<uint32_t>(need))) return 0;
    std::memcpy(_data + _writePos, source, n);
    _writePos += n;
    // After attach or lend the write position is 0, so the first write lands at byte 0 and the
    // length becomes n, whatever length was given.
    _length = _writePos;
    return n;
}

uint32_t CByteBuffer::read(void* destination, uint32_t n) {
    if (!_data || n == 0) return 0;
    // The sum is taken in 64 bits, so a huge n cannot wrap round and pass the check.
    if (static_cast<uint64_t>(_readPos) + n > _length) return 0;
    std::memcpy(destination, _data + _readPos, n);
    _readPos += n;
    return n;
}

uint32_t CByteBuffer::writeString(const char* text, uint32_t length) {
    uint32_t word = _byteOrder == NetworkOrder ? htonl(length) : length;
    const uint32_t head = write(&word, 4);
    return head + write(text, length);
}

uint32_t CByteBuffer::readString(std::string& out) {
    out.clear();
    if (!_data || static_cast<uint64_t>(_readPos) + 4 > _length) return 0;
    uint32_t word;
    std::memcpy(&word, _data + _readPos, 4);
    if (_byteOrder == NetworkOrder) word = ntohl(word);
    _readPos += 4;
    if (word == 0) return 4;
    // The length word is already consumed here, so the next read starts just after it.
    if (static_cast<uint64_t>(_readPos) + word > _length) return 4;
    // The whole declared length is consumed; the text ends at the first zero.
    const char* bytes = reinterpret_cast<const char*>(_data + _readPos);
    const void* zero = std::memchr(bytes, 0, word);
    // With a declared length of 5 and the bytes "ab", zero, "cd", out is "ab", the position moves
    // by 5 and the result is 9.
    out.assign(bytes, zero ? static_cast<const char*>(zero) - bytes : word);
    _readPos += word;
    return 4 + word;
}

uint32_t CByteBuffer::reset(uint32_t n) {
    // A lent block belongs to its lender: drop it rather than zero-fill it.
    if (_lent) clearHeader();
    if (n > _capacity) {
        auto* block = static_cast<unsigned char*>(std::calloc(n, 1));
        if (block) {
            std::free(_data);
            _data = block;
            _capacity = n;
        }
    } else if (_data) {
        std::memset(_data, 0, _capacity);
    }
    _writePos = _readPos = _length = 0;
    // If the allocation failed, the old block and capacity remain, so a result below n tells the
    // caller.
    return _capacity;
}

void CByteBuffer::attach(void* block, uint32_t capacity, uint32_t length) {
    // The block passed in must not be one this buffer already owns, because it would be freed
    // here.
    release();
    _data = static_cast<unsigned char*>(block);
    _capacity = capacity;
    _length = length;
}

void CByteBuffer::lend(const void* block, uint32_t capacity, uint32_t length) {
    release();
    _data = static_cast<unsigned char*>(const_cast<void*>(block));
    _capacity = capacity;
    _length = length;
    _lent = true;
}

void* CByteBuffer::detach() {
    void* block = _data;
    // This also clears the lent flag, so a caller that needs isLent must ask before detaching.
    clearHeader();
    return block;
}

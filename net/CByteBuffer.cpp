#include "net/CByteBuffer.h"

#include <arpa/inet.h>

#include <cstdlib>
#include <cstring>

CByteBuffer::CByteBuffer(int32_t byteOrder) : m_byteOrder(byteOrder) {}

CByteBuffer::~CByteBuffer() { release(); }

void CByteBuffer::clearHeader() {
    m_data = nullptr;
    m_capacity = m_writePos = m_readPos = m_length = 0;
    m_lent = false;
}

void CByteBuffer::release() {
    if (!m_lent) std::free(m_data);
    clearHeader();
}

bool CByteBuffer::grow(uint32_t need) {
    // Whole kilobytes, not geometric: the smallest multiple of 1024 >= need.
    const uint64_t rounded = (static_cast<uint64_t>(need) + GrowthStep - 1) / GrowthStep * GrowthStep;
    if (rounded > UINT32_MAX) return false;
    auto* block = static_cast<unsigned char*>(std::calloc(rounded, 1));
    if (!block) return false;
    if (m_data && m_writePos) std::memcpy(block, m_data, m_writePos);
    if (!m_lent) std::free(m_data);
    m_data = block;
    m_capacity = static_cast<uint32_t>(rounded);
    m_lent = false;
    return true;
}

uint32_t CByteBuffer::write(const void* source, uint32_t n) {
    if (n == 0 || !source) return 0;
    const uint64_t need = static_cast<uint64_t>(m_writePos) + n;
    if (need > UINT32_MAX) return 0;
    // A lent block is never written: the first write moves into an own block.
    if ((need > m_capacity || m_lent) && !grow(static_cast<uint32_t>(need))) return 0;
    std::memcpy(m_data + m_writePos, source, n);
    m_writePos += n;
    m_length = m_writePos;
    return n;
}

uint32_t CByteBuffer::read(void* destination, uint32_t n) {
    if (!m_data || n == 0) return 0;
    if (static_cast<uint64_t>(m_readPos) + n > m_length) return 0;
    std::memcpy(destination, m_data + m_readPos, n);
    m_readPos += n;
    return n;
}

uint32_t CByteBuffer::writeString(const char* text, uint32_t length) {
    uint32_t word = m_byteOrder == NetworkOrder ? htonl(length) : length;
    const uint32_t head = write(&word, 4);
    return head + write(text, length);
}

uint32_t CByteBuffer::readString(std::string& out) {
    out.clear();
    if (!m_data || static_cast<uint64_t>(m_readPos) + 4 > m_length) return 0;
    uint32_t word;
    std::memcpy(&word, m_data + m_readPos, 4);
    if (m_byteOrder == NetworkOrder) word = ntohl(word);
    m_readPos += 4;
    if (word == 0) return 4;
    if (static_cast<uint64_t>(m_readPos) + word > m_length) return 4;
    // The whole declared length is consumed; the text ends at the first zero.
    const char* bytes = reinterpret_cast<const char*>(m_data + m_readPos);
    const void* zero = std::memchr(bytes, 0, word);
    out.assign(bytes, zero ? static_cast<const char*>(zero) - bytes : word);
    m_readPos += word;
    return 4 + word;
}

uint32_t CByteBuffer::reset(uint32_t n) {
    // A lent block belongs to its lender: drop it rather than zero-fill it.
    if (m_lent) clearHeader();
    if (n > m_capacity) {
        auto* block = static_cast<unsigned char*>(std::calloc(n, 1));
        if (block) {
            std::free(m_data);
            m_data = block;
            m_capacity = n;
        }
    } else if (m_data) {
        std::memset(m_data, 0, m_capacity);
    }
    m_writePos = m_readPos = m_length = 0;
    return m_capacity;
}

void CByteBuffer::attach(void* block, uint32_t capacity, uint32_t length) {
    release();
    m_data = static_cast<unsigned char*>(block);
    m_capacity = capacity;
    m_length = length;
}

void CByteBuffer::lend(const void* block, uint32_t capacity, uint32_t length) {
    release();
    m_data = static_cast<unsigned char*>(const_cast<void*>(block));
    m_capacity = capacity;
    m_length = length;
    m_lent = true;
}

void* CByteBuffer::detach() {
    void* block = m_data;
    clearHeader();
    return block;
}

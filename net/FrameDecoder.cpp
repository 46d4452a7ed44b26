#include "net/FrameDecoder.h"

#include <endian.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

uint32_t readBigWord(const unsigned char* at) {
    uint32_t word;
    std::memcpy(&word, at, 4);
    return be32toh(word);
}

}  // namespace

FrameDecoder::FrameDecoder() {
    m_block = static_cast<unsigned char*>(std::calloc(m_capacity, 1));
    m_inflateBlock = static_cast<unsigned char*>(std::calloc(m_inflateCapacity, 1));
    if (!m_block) m_capacity = 0;
    if (!m_inflateBlock) m_inflateCapacity = 0;
    m_zlibReady = inflateInit(&m_zlib) == Z_OK;
}

FrameDecoder::~FrameDecoder() {
    std::free(m_block);
    std::free(m_inflateBlock);
    if (m_zlibReady) inflateEnd(&m_zlib);
}

void FrameDecoder::compact() {
    const uint32_t rest = m_filled - m_offset;
    if (m_offset > 0 && rest > 0) std::memmove(m_block, m_block + m_offset, rest);
    m_filled = rest;
    m_offset = 0;
}

unsigned char* FrameDecoder::readSpace(uint32_t& room) {
    compact();
    room = m_block ? std::min(ReadSize, m_capacity - m_filled) : 0;
    return room ? m_block + m_filled : nullptr;
}

void FrameDecoder::commit(uint32_t count) { m_filled += std::min(count, m_capacity - m_filled); }

size_t FrameDecoder::feed(const void* bytes, size_t count) {
    uint32_t room;
    unsigned char* space = readSpace(room);
    const size_t taken = std::min<size_t>(room, count);
    if (taken) std::memcpy(space, bytes, taken);
    commit(static_cast<uint32_t>(taken));
    return taken;
}

void FrameDecoder::discard() {
    m_filled = 0;
    m_offset = 0;
}

void FrameDecoder::wipeReadArea() {
    if (m_block) std::memset(m_block, 0, std::min(ReadSize, m_capacity));
}

FrameDecoder::Result FrameDecoder::next(Frame& frame) {
    frame = Frame{};
    const uint32_t left = m_filled - m_offset;
    if (left >= 4) {
        const unsigned char* at = m_block + m_offset;
        const uint32_t word = readBigWord(at);
        const uint32_t n = word & ~CompressedMark;
        frame.compressed = (word & CompressedMark) != 0;
        frame.size = n + 4;
        // No sane message is this large: the stream is out of step.
        if (n > MaxFrameSize) return Result::Oversize;
        if (frame.size <= left) {
            const uint32_t offset = m_offset;
            m_offset += frame.size;
            if (frame.compressed) return inflateFrame(at, n, frame);
            frame.message = at + 4;
            frame.length = n;
            frame.capacity = m_capacity - offset - 4;
            return Result::Message;
        }
    }
    // The rest is an incomplete frame: it moves to the head of the block,
    // which must be able to hold it whole.
    compact();
    if (m_filled >= 4) {
        const uint32_t frameSize = (readBigWord(m_block) & ~CompressedMark) + 4;
        if (frameSize > m_capacity && !growBlock(frameSize)) {
            discard();
            return Result::OutOfMemory;
        }
    }
    return Result::NeedMore;
}

FrameDecoder::Result FrameDecoder::inflateFrame(const unsigned char* frame, uint32_t n, Frame& out) {
    if (!m_inflateBlock) return Result::NoInflateBlock;
    // Below 4 bytes there is not even the leading word.
    if (n < 4 || !m_zlibReady || inflateReset(&m_zlib) != Z_OK) return Result::InflateFailed;
    m_zlib.next_in = const_cast<Bytef*>(frame + 8);
    m_zlib.avail_in = n - 4;
    m_zlib.next_out = m_inflateBlock + 4;
    m_zlib.avail_out = m_inflateCapacity - 4;
    for (;;) {
        const int status = inflate(&m_zlib, Z_FINISH);
        if (status == Z_STREAM_END) break;
        // Out of room: grow the block and go on where inflate stopped.
        const bool outOfRoom = (status == Z_BUF_ERROR || status == Z_OK) && m_zlib.avail_out == 0;
        if (!outOfRoom || !growInflateBlock()) return Result::InflateFailed;
    }
    std::memcpy(m_inflateBlock, frame + 4, 4);
    out.message = m_inflateBlock;
    out.length = static_cast<uint32_t>(m_zlib.total_out) + 4;
    out.capacity = m_inflateCapacity;
    return Result::Message;
}

bool FrameDecoder::growInflateBlock() {
    const uint32_t limit = MaxFrameSize + 4;
    if (m_inflateCapacity >= limit) return false;
    const uint32_t capacity = std::min<uint32_t>(m_inflateCapacity * 2, limit);
    auto* block = static_cast<unsigned char*>(std::realloc(m_inflateBlock, capacity));
    if (!block) return false;
    const size_t written = static_cast<size_t>(m_zlib.next_out - m_inflateBlock);
    m_inflateBlock = block;
    m_inflateCapacity = capacity;
    m_zlib.next_out = block + written;
    m_zlib.avail_out = capacity - static_cast<uint32_t>(written);
    return true;
}

bool FrameDecoder::growBlock(uint32_t need) {
    auto* block = static_cast<unsigned char*>(std::realloc(m_block, need));
    if (!block) return false;
    m_block = block;
    m_capacity = need;
    return true;
}

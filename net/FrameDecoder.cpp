/*
 * Cuts a received byte stream into frames and yields their messages, inflating the compressed
 * ones. Bytes enter through readSpace and commit, or through feed, and next is then called until
 * it reports NeedMore. Undecoded bytes lie between _offset and _filled in _block. A plain message
 * points into that block and an inflated one into _inflateBlock, so a message must be used before
 * the following call to next or readSpace, which may move or overwrite it.
 */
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
    _block = static_cast<unsigned char*>(std::calloc(_capacity, 1));
    _inflateBlock = static_cast<unsigned char*>(std::calloc(_inflateCapacity, 1));
    // With zero capacity, commit accepts nothing when the block is absent.
    if (!_block) _capacity = 0;
    if (!_inflateBlock) _inflateCapacity = 0;
    _zlibReady = inflateInit(&_zlib) == Z_OK;
}

FrameDecoder::~FrameDecoder() {
    std::free(_block);
    std::free(_inflateBlock);
    if (_zlibReady) inflateEnd(&_zlib);
}

void FrameDecoder::compact() {
    const uint32_t rest = _filled - _offset;
    if (_offset > 0 && rest > 0) std::memmove(_block, _block + _offset, rest);
    _filled = rest;
    _offset = 0;
}

unsigned char* FrameDecoder::readSpace(uint32_t& room) {
    compact();
    room = _block ? std::min(ReadSize, _capacity - _filled) : 0;
    return room ? _block + _filled : nullptr;
}

void FrameDecoder::commit(uint32_t count) { _filled += std::min(count, _capacity - _filled); }

size_t FrameDecoder::feed(const void* bytes, size_t count) {
    uint32_t room;
    unsigned char* space = readSpace(room);
    const size_t taken = std::min<size_t>(room, count);
    if (taken) std::memcpy(space, bytes, taken);
    commit(static_cast<uint32_t>(taken));
    return taken;
}

void FrameDecoder::discard() {
    _filled = 0;
    _offset = 0;
}

void FrameDecoder::wipeReadArea() {
    if (_block) std::memset(_block, 0, std::min(ReadSize, _capacity));
}

FrameDecoder::Result FrameDecoder::next(Frame& frame) {
    frame = Frame{};
    const uint32_t left = _filled - _offset;
    if (left >= 4) {
        const unsigned char* at = _block + _offset;
        const uint32_t word = readBigWord(at);
        const uint32_t n = word & ~CompressedMark;
        frame.compressed = (word & CompressedMark) != 0;
        frame.size = n + 4;
        // No sane message is this large: the stream is out of step.
        if (n > MaxFrameSize) return Result::Oversize;
        if (frame.size <= left) {
            const uint32_t offset = _offset;
            // Stepping over the frame before inflating means that one which fails to inflate is
            // skipped, and the next call goes on behind it. With a length word of 6 the step is 10
            // bytes.
            _offset += frame.size;
            if (frame.compressed) return inflateFrame(at, n, frame);
            frame.message = at + 4;
            frame.length = n;
            // Counts everything from the message to the end of the block, including bytes of later
            // frames.
            frame.capacity = _capacity - offset - 4;
            return Result::Message;
        }
    }
    // The rest is an incomplete frame: it moves to the head of the block,
    // which must be able to hold it whole.
    compact();
    if (_filled >= 4) {
        const uint32_t frameSize = (readBigWord(_block) & ~CompressedMark) + 4;
        // Without growth a frame longer than the block could never complete; afterwards readSpace
        // has room for the missing bytes.
        if (frameSize > _capacity && !growBlock(frameSize)) {
            discard();
            return Result::OutOfMemory;
        }
    }
    return Result::NeedMore;
}

FrameDecoder::Result FrameDecoder::inflateFrame(const unsigned char* frame, uint32_t n, Frame& out) {
    if (!_inflateBlock) return Result::NoInflateBlock;
    // Below 4 bytes there is not even the leading word.
    if (n < 4 || !_zlibReady || inflateReset(&_zlib) != Z_OK) return Result::InflateFailed;
    // The payload opens with 4 uncompressed bytes and the zlib data follows: n = 20 leaves 16
    // bytes to inflate. Output starts at 4 to keep room for that word.
    _zlib.next_in = const_cast<Bytef*>(frame + 8);
    _zlib.avail_in = n - 4;
    _zlib.next_out = _inflateBlock + 4;
    _zlib.avail_out = _inflateCapacity - 4;
    for (;;) {
        const int status = inflate(&_zlib, Z_FINISH);
        if (status == Z_STREAM_END) break;
        // Out of room: grow the block and go on where inflate stopped.
        const bool outOfRoom = (status == Z_BUF_ERROR || status == Z_OK) && _zlib.avail_out == 0;
        // When output room is left, the stop has another cause, such as truncated input, and
        // growing would not help.
        if (!outOfRoom || !growInflateBlock()) return Result::InflateFailed;
    }
    std::memcpy(_inflateBlock, frame + 4, 4);
    out.message = _inflateBlock;
    out.length = static_cast<uint32_t>(_zlib.total_out) + 4;
    out.capacity = _inflateCapacity;
    return Result::Message;
}

bool FrameDecoder::growInflateBlock() {
    const uint32_t limit = MaxFrameSize + 4;
    if (_inflateCapacity >= limit) return false;
    const uint32_t capacity = std::min<uint32_t>(_inflateCapacity * 2, limit);
    auto* block = static_cast<unsigned char*>(std::realloc(_inflateBlock, capacity));
    if (!block) return false;
    const size_t written = static_cast<size_t>(_zlib.next_out - _inflateBlock);
    _inflateBlock = block;
    _inflateCapacity = capacity;
    // The block may have moved, so zlib's output pointer is set again at the same distance from
    // its start, behind the bytes already inflated.
    _zlib.next_out = block + written;
    _zlib.avail_out = capacity - static_cast<uint32_t>(written);
    return true;
}

bool FrameDecoder::growBlock(uint32_t need) {
    // A failed realloc leaves the old block valid and still owned, so the members change only on
    // success.
    auto* block = static_cast<unsigned char*>(std::realloc(_block, need));
    if (!block) return false;
    _block = block;
    _capacity = need;
    return true;
}

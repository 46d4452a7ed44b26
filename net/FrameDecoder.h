// Cuts the game server's byte stream into messages. Touches no socket and no
// Lua: bytes go in (read straight into its block, or copied from a buffer),
// messages come out one at a time, so it can be driven from a test or a fuzz
// target as well as from the connection.
//
// A server frame is a big-endian word W (bit 31: compressed, the low bits: N,
// the bytes that follow) and N bytes. A plain frame's message is those N
// bytes; a compressed frame holds a plain 4-byte leading word and one zlib
// stream, and its message is the leading word followed by the inflated bytes.
//
// Frames split over several reads are reassembled: an incomplete frame stays
// at the head of the block, which grows to hold it. A frame announcing more
// than MaxFrameSize bytes means the stream is out of step. The inflate block
// is one, reused and grown by doubling, so an inflated message holds at most
// MaxFrameSize bytes after its leading word.
#pragma once

#include <zlib.h>

#include <cstddef>
#include <cstdint>

class FrameDecoder {
public:
    static constexpr uint32_t MaxFrameSize = 16u << 20;
    static constexpr uint32_t CompressedMark = 0x80000000u;
    // The most one read takes, and the block's first size.
    static constexpr uint32_t ReadSize = 65536;
    static constexpr uint32_t InitialInflateCapacity = 131072;

    enum class Result {
        NeedMore,        // no whole frame in hand: feed more bytes
        Message,         // the frame's message is ready
        InflateFailed,   // a compressed frame whose body does not inflate (or has no leading word): skipped
        NoInflateBlock,  // a compressed frame, but no inflate block could be made: skipped
        Oversize,        // a frame longer than MaxFrameSize: the stream cannot be followed any more
        OutOfMemory,     // no room for an incomplete frame: the stream cannot be followed any more
    };

    // The frame `next` looked at. The message (Result::Message only) lies in
    // one of the decoder's blocks and stays valid until the next call that
    // feeds, decodes or discards.
    struct Frame {
        bool compressed = false;
        uint32_t size = 0;  // N + 4, the bytes the frame takes on the wire
        const unsigned char* message = nullptr;
        uint32_t length = 0;
        uint32_t capacity = 0;  // bytes from `message` to the end of its block
    };

    FrameDecoder();
    ~FrameDecoder();
    FrameDecoder(const FrameDecoder&) = delete;
    FrameDecoder& operator=(const FrameDecoder&) = delete;

    // Where the next read may write and how much (at most ReadSize); null
    // and 0 when there is no block.
    unsigned char* readSpace(uint32_t& room);
    // Takes `count` bytes that were written at readSpace.
    void commit(uint32_t count);
    // Copies as much of `bytes` as one read would take and returns how many
    // it took; decode with `next` until NeedMore before feeding the rest.
    size_t feed(const void* bytes, size_t count);

    // The next frame in hand.
    Result next(Frame& frame);

    // Drops every byte in hand.
    void discard();
    // Zero-fills the first read's area of the block.
    void wipeReadArea();

    uint32_t bufferedBytes() const { return _filled - _offset; }
    uint32_t inflateCapacity() const { return _inflateCapacity; }

private:
    Result inflateFrame(const unsigned char* frame, uint32_t n, Frame& out);
    bool growInflateBlock();
    bool growBlock(uint32_t need);
    void compact();

    unsigned char* _block = nullptr;
    uint32_t _capacity = ReadSize;
    uint32_t _filled = 0;  // bytes in the block
    uint32_t _offset = 0;  // start of the first frame not yet decoded
    unsigned char* _inflateBlock = nullptr;
    uint32_t _inflateCapacity = InitialInflateCapacity;
    // One inflate stream, reset for every compressed frame.
    z_stream _zlib{};
    bool _zlibReady = false;
};

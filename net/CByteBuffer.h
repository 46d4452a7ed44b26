// A growable byte store with separate write and read positions.
//
// Writes append at the write position and grow the block in whole kilobytes;
// reads are bounded by the data length and copy nothing when too few bytes
// are left, so the caller's preset destination shows the short read. The
// byte-order flag only affects the 4-byte length word of texts: every other
// multi-byte value is ordered by the caller.
//
// A block can be handed over (attach: the buffer owns and frees it) or lent
// (lend: the buffer reads it but never writes, frees or zero-fills it; the
// first write copies what it needs into a block of its own).
#pragma once

#include <cstdint>
#include <string>

class CByteBuffer {
public:
    enum ByteOrder : int32_t { HostOrder = 0, NetworkOrder = 1 };
    static constexpr uint32_t GrowthStep = 1024;

    explicit CByteBuffer(int32_t byteOrder);
    ~CByteBuffer();
    CByteBuffer(const CByteBuffer&) = delete;
    CByteBuffer& operator=(const CByteBuffer&) = delete;

    // Appends n bytes; n, or 0 when n is 0 or the block cannot grow.
    uint32_t write(const void* source, uint32_t n);
    // Copies n bytes from the read position; n, or 0 (nothing copied, the
    // position stays) when fewer than n bytes are left.
    uint32_t read(void* destination, uint32_t n);

    // Length word (in the buffer's byte order), then the bytes; 4 + length.
    uint32_t writeString(const char* text, uint32_t length);
    // Reads a length word and that many bytes; `out` gets them up to the
    // first zero byte. Returns the bytes consumed: 0 when no length word is
    // left, 4 when the declared bytes are not all there (out is empty).
    uint32_t readString(std::string& out);

    // Empties the buffer keeping (zero-filled) or enlarging its block; the
    // capacity afterwards.
    uint32_t reset(uint32_t n);
    // Takes ownership of a block from malloc/calloc (freed with free);
    // both positions start at 0.
    void attach(void* block, uint32_t capacity, uint32_t length);
    // Borrows a block: it is read in place and never modified or freed.
    void lend(const void* block, uint32_t capacity, uint32_t length);
    // Empties the buffer without freeing; returns the block it held (the
    // caller owns it unless it was lent).
    void* detach();
    // Frees an owned block (a lent one is only dropped) and empties the buffer.
    void release();

    void* getData() const { return _data; }
    uint32_t getLength() const { return _length; }
    uint32_t getCapacity() const { return _capacity; }
    uint32_t getWritePosition() const { return _writePos; }
    uint32_t getReadPosition() const { return _readPos; }
    int32_t getByteOrder() const { return _byteOrder; }
    bool isLent() const { return _lent; }

private:
    // Makes room for `need` bytes in an owned block, keeping the first
    // write-position bytes. False when the size cannot be represented.
    bool grow(uint32_t need);
    void clearHeader();

    unsigned char* _data = nullptr;
    uint32_t _capacity = 0;
    uint32_t _writePos = 0;
    uint32_t _readPos = 0;
    uint32_t _length = 0;
    int32_t _byteOrder;
    bool _lent = false;
};

// The body of a game-server message: fixed-width numbers in big-endian
// order, 64-bit integers as numbers or decimal texts, and length-prefixed
// texts, over a network-order CByteBuffer.
//
// Reads preset their result to all one bits, so short data reads as -1
// (NaN for floats) without moving the read position.
//
// Each connection lends its received messages to a stream of its own. Those
// streams are registered here: they are the only ones a script may reach
// from a raw pointer (GetObjByPointer), and they cannot be deleted by it.
#pragma once

#include <cstdint>
#include <string>

#include "net/CByteBuffer.h"

class CNetStream {
public:
    CNetStream();
    ~CNetStream();
    CNetStream(const CNetStream&) = delete;
    CNetStream& operator=(const CNetStream&) = delete;

    // Each write returns the bytes written (0 when the buffer cannot grow).
    int writeByte(int value);  // the low 8 bits
    int writeShort(uint16_t value);
    int writeInt(int32_t value);
    int writeFloat(float value);
    int writeDouble(double value);
    int writeLongT(int64_t value);
    int writeLong(const char* decimal);  // -1 and nothing written for null
    int writeString(const char* text);   // up to its first zero; null as ""

    uint8_t readByte();
    uint16_t readShort();
    int32_t readInt();
    float readFloat();
    double readDouble();
    int64_t readLongT();
    // The two text reads return the stream's last text, valid until the
    // next of them on this stream.
    const std::string& readLong();
    const std::string& readString();

    uint32_t getLenth() const { return _buffer.getLength(); }
    void* getData() const { return _buffer.getData(); }

    // Lends a block that the stream reads in place and never modifies.
    void attachData(const void* block, uint32_t capacity, uint32_t length);
    // Ends the loan: returns the lent block, or null when a write had moved
    // the stream into a copy of its own (that copy is freed).
    void* detachData();

    // `pointer` as a stream when it is a registered connection stream,
    // else null: a raw pointer from a script is never trusted otherwise.
    static CNetStream* GetObjByPointer(const void* pointer);
    static void registerConnectionStream(CNetStream* stream);
    static void unregisterConnectionStream(CNetStream* stream);
    bool belongsToConnection() const { return _connectionStream; }

private:
    template <typename Word>
    Word readWord();
    template <typename Word>
    int writeWord(Word value);

    CByteBuffer _buffer{CByteBuffer::NetworkOrder};
    std::string _lastText;
    bool _connectionStream = false;
};

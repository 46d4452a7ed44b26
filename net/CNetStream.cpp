/*
 * Encodes and decodes message fields on top of a byte buffer, and keeps the list of streams that
 * raw pointers may resolve to. Fixed-width writes and reads meet in writeWord and readWord, which
 * handle the byte order; floats pass through as their bit patterns. readLong and readString share
 * one text member, so each overwrites the other's result. A stream still in the list leaves it on
 * destruction.
 */
#include "net/CNetStream.h"

#include <endian.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "net/CLong.h"

namespace {

// Connections are few; a flat list is the cheapest registry to search.
std::vector<const CNetStream*>& connectionStreams() {
    // Built on first use, so registration works whichever static object is initialised first.
    static std::vector<const CNetStream*> streams;
    return streams;
}

// The byte overloads let the word templates below serve single bytes as well.
inline uint8_t toBig(uint8_t v) { return v; }
inline uint16_t toBig(uint16_t v) { return htobe16(v); }
inline uint32_t toBig(uint32_t v) { return htobe32(v); }
inline uint64_t toBig(uint64_t v) { return htobe64(v); }
inline uint8_t fromBig(uint8_t v) { return v; }
inline uint16_t fromBig(uint16_t v) { return be16toh(v); }
inline uint32_t fromBig(uint32_t v) { return be32toh(v); }
inline uint64_t fromBig(uint64_t v) { return be64toh(v); }

template <typename To, typename From>
To bitsOf(From value) {
    static_assert(sizeof(To) == sizeof(From));
    To bits;
    // Copies the bits unchanged: 1.0f becomes 0x3F800000 and is written as 3F 80 00 00.
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

}  // namespace

CNetStream::CNetStream() = default;

CNetStream::~CNetStream() {
    // Otherwise GetObjByPointer could hand out the address of a destroyed stream.
    if (_connectionStream) unregisterConnectionStream(this);
}

template <typename Word>
int CNetStream::writeWord(Word value) {
    const Word big = toBig(value);
    return static_cast<int>(_buffer.write(&big, sizeof big));
}

template <typename Word>
Word CNetStream::readWord() {
    Word raw = static_cast<Word>(~Word(0));  // short data leaves all ones
    _buffer.read(&raw, sizeof raw);
    // All ones are the same in either byte order, so the preset survives the conversion.
    return fromBig(raw);
}

int CNetStream::writeByte(int value) { return writeWord(static_cast<uint8_t>(value)); }
int CNetStream::writeShort(uint16_t value) { return writeWord(value); }
int CNetStream::writeInt(int32_t value) { return writeWord(static_cast<uint32_t>(value)); }
int CNetStream::writeFloat(float value) { return writeWord(bitsOf<uint32_t>(value)); }
int CNetStream::writeDouble(double value) { return writeWord(bitsOf<uint64_t>(value)); }
int CNetStream::writeLongT(int64_t value) { return writeWord(static_cast<uint64_t>(value)); }

int CNetStream::writeLong(const char* decimal) {
    if (!decimal) return -1;
    // Text without a number parses to 0, which is still written as a full eight-byte value.
    return writeLongT(CLong::parse(decimal));
}

int CNetStream::writeString(const char* text) {
    if (!text) text = "";
    return static_cast<int>(_buffer.writeString(text, static_cast<uint32_t>(std::strlen(text))));
}

// The two unsigned reads show the all-ones preset as 255 and 65535, not -1.
uint8_t CNetStream::readByte() { return readWord<uint8_t>(); }
uint16_t CNetStream::readShort() { return readWord<uint16_t>(); }
int32_t CNetStream::readInt() { return static_cast<int32_t>(readWord<uint32_t>()); }
float CNetStream::readFloat() { return bitsOf<float>(readWord<uint32_t>()); }
double CNetStream::readDouble() { return bitsOf<double>(readWord<uint64_t>()); }
int64_t CNetStream::readLongT() { return static_cast<int64_t>(readWord<uint64_t>()); }

const std::string& CNetStream::readLong() {
    char text[CLong::TextCapacity];
    _lastText.assign(text, CLong::formatTo(text, readLongT()));
    return _lastText;
}

const std::string& CNetStream::readString() {
    _buffer.readString(_lastText);
    return _lastText;
}

void CNetStream::attachData(const void* block, uint32_t capacity, uint32_t length) {
    _buffer.lend(block, capacity, length);
}

void* CNetStream::detachData() {
    if (_buffer.isLent()) return _buffer.detach();
    _buffer.release();
    return nullptr;
}

CNetStream* CNetStream::GetObjByPointer(const void* pointer) {
    if (!pointer) return nullptr;
    auto& streams = connectionStreams();
    // Only addresses are compared and the pointer is not dereferenced, so a value that is no
    // stream at all can be looked up.
    const auto it = std::find(streams.begin(), streams.end(), pointer);
    return it == streams.end() ? nullptr : const_cast<CNetStream*>(*it);
}

void CNetStream::registerConnectionStream(CNetStream* stream) {
    if (!stream || stream->_connectionStream) return;
    // The flag mirrors membership in the list, which keeps a second registration from adding a
    // duplicate.
    stream->_connectionStream = true;
    connectionStreams().push_back(stream);
}

void CNetStream::unregisterConnectionStream(CNetStream* stream) {
    if (!stream || !stream->_connectionStream) return;
    stream->_connectionStream = false;
    auto& streams = connectionStreams();
    streams.erase(std::remove(streams.begin(), streams.end(), stream), streams.end());
}

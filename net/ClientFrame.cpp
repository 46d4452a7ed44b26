/*
 * Builds an outgoing frame as one heap block, leaving its data null when the payload is refused.
 */
#include "net/ClientFrame.h"

#include <endian.h>

#include <cstring>

namespace {
void writeBigWord(unsigned char* at, uint32_t value) {
    const uint32_t word = htobe32(value);
    std::memcpy(at, &word, 4);
}
}  // namespace

ClientFrame ClientFrame::encode(uint32_t sequence, uint32_t frameKey, const void* payload,
                                uint32_t payloadLength) {
    ClientFrame frame;
    if (!payload || payloadLength == 0 || payloadLength > MaxPayload) return frame;
    // A 10-byte payload gives L = 14 and an 18-byte frame; the MaxPayload check above keeps both
    // sums from wrapping.
    const uint32_t wordL = payloadLength + 4;
    frame.length = wordL + 4;
    frame.data.reset(new unsigned char[frame.length]);
    writeBigWord(frame.data.get(), wordL);
    writeBigWord(frame.data.get() + 4, sequence ^ wordL ^ frameKey);
    std::memcpy(frame.data.get() + 8, payload, payloadLength);
    return frame;
}

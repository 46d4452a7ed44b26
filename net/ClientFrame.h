// The frame the client sends: a big-endian length word L (payload + 4), a
// big-endian check word (sequence XOR L XOR the frame key), then the payload.
#pragma once

#include <cstdint>
#include <memory>

struct ClientFrame {
    // The longest payload whose length word stays representable.
    static constexpr uint32_t MaxPayload = UINT32_MAX - 8;

    uint32_t length = 0;  // the whole frame: payload + 8
    std::unique_ptr<unsigned char[]> data;

    // Null data for an empty or too long payload.
    static ClientFrame encode(uint32_t sequence, uint32_t frameKey, const void* payload,
                              uint32_t payloadLength);
};

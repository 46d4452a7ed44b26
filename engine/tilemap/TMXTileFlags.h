// The flip bits a TMX tile id carries above its 29 bits of id.
#pragma once

#include <cstdint>

namespace veng {

enum TMXTileFlags_ : std::uint32_t {
    kTMXTileHorizontalFlag = 0x80000000u,
    kTMXTileVerticalFlag = 0x40000000u,
    kTMXTileDiagonalFlag = 0x20000000u,
    kTMXFlippedAll = kTMXTileHorizontalFlag | kTMXTileVerticalFlag | kTMXTileDiagonalFlag,
    kTMXFlippedMask = ~kTMXFlippedAll,
};

}  // namespace veng

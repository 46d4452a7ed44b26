// The record of one tileset of a TMX map: its first tile id, tile size,
// spacing and margin, and the image the tiles are cut from.
#pragma once

#include <cstdint>
#include <string>

#include "engine/base/Ref.h"
#include "engine/math/MathTypes.h"

namespace veng {

class TMXTilesetInfo : public Ref {
public:
    TMXTilesetInfo() = default;

    // The tile's rectangle in the image: tiles run left to right, then down,
    // `spacing` apart inside a border of `margin`. The flip bits of the id
    // are ignored; an id below the first counts as the first tile.
    Rect getRectForGID(std::uint32_t gid) const;

    std::string _name;
    std::uint32_t _firstGid = 0;
    Size _tileSize;
    int _spacing = 0;
    int _margin = 0;
    // Resolved against the map's file or resource path.
    std::string _sourceImage;
    Size _imageSize;
};

}  // namespace veng

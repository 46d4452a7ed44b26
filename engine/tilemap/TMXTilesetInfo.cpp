#include "engine/tilemap/TMXTilesetInfo.h"

#include <cmath>

#include "engine/tilemap/TMXTileFlags.h"

namespace veng {

Rect TMXTilesetInfo::getRectForGID(std::uint32_t gid) const {
    gid &= kTMXFlippedMask;
    const double index = gid >= _firstGid ? static_cast<double>(gid - _firstGid) : 0.0;
    const double stepX = static_cast<double>(_tileSize.width) + _spacing;
    const double stepY = static_cast<double>(_tileSize.height) + _spacing;
    // Whole tiles across the image; at least one, so a tileset without an
    // image (or with tiles wider than it) still answers one column.
    double columns = stepX > 0 ? std::floor((_imageSize.width - 2.0 * _margin + _spacing) / stepX) : 1.0;
    if (!(columns >= 1.0)) columns = 1.0;
    const double column = std::fmod(index, columns);
    const double row = std::floor(index / columns);
    return Rect(static_cast<float>(column * stepX + _margin), static_cast<float>(row * stepY + _margin),
                _tileSize.width, _tileSize.height);
}

}  // namespace veng

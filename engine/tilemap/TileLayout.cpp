/*
 * Computes where a tile's lower-left corner stands in its layer. tilePosition picks the formula by
 * orientation; staggered and hexagonal maps share staggeredPosition, a staggered map being the
 * case with a side of 0.
 */
#include "engine/tilemap/TileLayout.h"

#include <cmath>

namespace veng {

namespace {

// Whether a row or column is one the stagger shifts. A coordinate between
// tiles counts as the tile it truncates to, as the layer's grid reads it.
bool shifted(float coordinate, const TileStagger& stagger) {
    // fmod keeps the sign, so -3 gives -1; comparing with 0 instead of 1 still counts it as odd.
    const bool odd = std::fmod(std::trunc(static_cast<double>(coordinate)), 2.0) != 0.0;
    return odd == (stagger.index == TMXStaggerIndexOdd);
}

Vec2 staggeredPosition(const TileStagger& stagger, float side, const Size& layerSize, const Size& tileSize,
                       const Vec2& tile) {
    const float rowsBelow = layerSize.height - tile.y - 1;
    if (stagger.axis == TMXStaggerAxisX) {
        const float lift = shifted(tile.x, stagger) ? 0.0f : tileSize.height / 2;
        return Vec2(tile.x * (tileSize.width + side) / 2, rowsBelow * tileSize.height + lift);
    }
    const float shift = shifted(tile.y, stagger) ? tileSize.width / 2 : 0.0f;
    // With 10 rows of 64 x 32 tiles, side 0 and odd rows shifted, tile (2, 3) gets x = 2 * 64 + 32
    // = 160 and y = 6 * 32 / 2 = 96.
    return Vec2(tile.x * tileSize.width + shift, rowsBelow * (tileSize.height + side) / 2);
}

}  // namespace

Vec2 tilePosition(int orientation, const TileStagger& stagger, const Size& layerSize, const Size& tileSize,
                  const Vec2& tile) {
    switch (orientation) {
        case TMXOrientationIso:
            // In a 10 x 10 layer of 64 x 32 tiles, tile (0, 0) stands at (288, 288) and tile (9,
            // 9) at (288, 0).
            return Vec2(tileSize.width / 2 * (layerSize.width + tile.x - tile.y - 1),
                        tileSize.height / 2 * (2 * layerSize.height - tile.x - tile.y - 2));
        case TMXOrientationStaggered:
            return staggeredPosition(stagger, 0.0f, layerSize, tileSize, tile);
        case TMXOrientationHex:
            return staggeredPosition(stagger, static_cast<float>(stagger.hexSideLength), layerSize, tileSize,
                                     tile);
        default:
            return Vec2(tile.x * tileSize.width, (layerSize.height - 1 - tile.y) * tileSize.height);
    }
}

}  // namespace veng

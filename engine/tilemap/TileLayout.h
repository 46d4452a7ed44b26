// How a TMX map lays out its tiles: the orientations and staggers a map file
// names, and where a tile stands in its layer, which both the core layer and
// the experimental one answer through tilePosition.
//
// Positions are the tile's lower-left corner in the layer, y upwards, tile
// coordinates counting from the map's top-left tile:
// - orthogonal: (x tw, (H - y - 1) th);
// - isometric: (tw/2 (W + x - y - 1), th/2 (2H - x - y - 2)), the diamond's
//   top corner above the middle of the map;
// - staggered and hexagonal: rows (stagger axis y) or columns (axis x) step
//   by half a tile plus half a hexagon's straight side (no side for
//   staggered maps), and the odd or even ones (the stagger index) are
//   shifted half a tile, rows right and columns down, as the map's editor
//   draws them. So that the picture starts at the layer's origin, the rows
//   not shifted start at x = 0, and the columns not shifted stand half a
//   tile up, the shifted ones' lowest tiles at y = 0: with axis y and odd
//   rows shifted, (x tw + (tw/2 on odd rows), (H - y - 1) th/2).
// W x H is the layer's size in tiles and tw x th the map's tile size.
#pragma once

#include "engine/math/MathTypes.h"

namespace veng {

enum {
    TMXOrientationOrtho = 0,
    TMXOrientationHex = 1,
    TMXOrientationIso = 2,
    TMXOrientationStaggered = 3,
};

enum {
    TMXStaggerAxisX = 0,
    TMXStaggerAxisY = 1,
};

enum {
    TMXStaggerIndexOdd = 0,
    TMXStaggerIndexEven = 1,
};

// The stagger of a staggered or hexagonal map, as its file gives it.
struct TileStagger {
    int axis = TMXStaggerAxisY;
    int index = TMXStaggerIndexOdd;
    int hexSideLength = 0;
};

// Where the tile at `tile` stands in a layer of `layerSize` tiles of
// `tileSize`; an orientation the layout does not know is orthogonal.
Vec2 tilePosition(int orientation, const TileStagger& stagger, const Size& layerSize, const Size& tileSize,
                  const Vec2& tile);

}  // namespace veng

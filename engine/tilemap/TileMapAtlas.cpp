/*
 * Keeps colours by whole tile coordinates beside the atlas image that AtlasNode loads. getTileAt
 * and setTile both turn positions into keys through keyOf, so they accept the same positions, and
 * only tiles that were set take up an entry.
 */
#include "engine/tilemap/TileMapAtlas.h"

#include <new>

#include "engine/base/CheckedNarrowing.h"

namespace veng {

TileMapAtlas* TileMapAtlas::create(const std::string& tile, const std::string& mapFile, int tileWidth,
                                   int tileHeight) {
    return autoreleasedIfInitialised(new (std::nothrow) TileMapAtlas(), [&](TileMapAtlas* atlas) {
        return atlas->initWithTileFile(tile, mapFile, tileWidth, tileHeight);
    });
}

bool TileMapAtlas::initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth,
                                    int tileHeight) {
    // The image loads first, so a failure leaves the earlier file name and tiles in place.
    if (!AtlasNode::initWithTileFile(tile, tileWidth, tileHeight, 0)) return false;
    _mapFileName = mapFile;
    _tiles.clear();
    return true;
}

bool TileMapAtlas::keyOf(const Vec2& position, TileKey* key) {
    // Negating the whole test also refuses NaN, which fails every comparison; casting it, or a
    // value beyond int, would be undefined.
    if (!(position.x >= 0 && position.y >= 0 && fitsIn<int>(position.x) && fitsIn<int>(position.y)))
        return false;
    *key = TileKey(static_cast<int>(position.x), static_cast<int>(position.y));
    return true;
}

Color3B TileMapAtlas::getTileAt(const Vec2& position) const {
    TileKey key;
    if (!keyOf(position, &key)) return Color3B();
    auto it = _tiles.find(key);
    return it == _tiles.end() ? Color3B() : it->second;
}

void TileMapAtlas::setTile(const Color3B& tile, const Vec2& position) {
    TileKey key;
    if (keyOf(position, &key)) _tiles[key] = tile;
}

}  // namespace veng

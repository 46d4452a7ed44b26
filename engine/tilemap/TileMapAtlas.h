// A tile map drawn from a tile atlas image, each tile a colour value at a
// tile position. The stand-in loads the atlas image through AtlasNode and
// keeps the tiles that are set; it does not read the map file, whose
// format it does not know, so a new atlas has every tile black.
#pragma once

#include <map>
#include <string>
#include <utility>

#include "engine/2d/AtlasNode.h"
#include "engine/base/Types.h"

namespace veng {

class TileMapAtlas : public AtlasNode {
public:
    // Null when the tile image cannot be loaded.
    static TileMapAtlas* create(const std::string& tile, const std::string& mapFile, int tileWidth,
                                int tileHeight);

    TileMapAtlas() = default;

    bool initWithTileFile(const std::string& tile, const std::string& mapFile, int tileWidth, int tileHeight);
    // Forgets every tile set so far.
    void releaseMap() { _tiles.clear(); }

    // Positions are whole, non-negative tile coordinates; any other
    // position reads black and setting it changes nothing.
    Color3B getTileAt(const Vec2& position) const;
    void setTile(const Color3B& tile, const Vec2& position);

    const std::string& getMapFileName() const { return _mapFileName; }

private:
    using TileKey = std::pair<int, int>;
    static bool keyOf(const Vec2& position, TileKey* key);

    std::string _mapFileName;
    std::map<TileKey, Color3B> _tiles;
};

}  // namespace veng

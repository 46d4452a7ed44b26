// The experimental tile layer: a plain node that keeps a TMX layer's grid of
// tile ids (each with its flip bits), the layer's name, size, orientation
// and properties, the map's tile size and the tileset the tiles are cut
// from. The stand-in draws nothing; a tile's sprite is made when first asked
// for and kept as the layer's child.
//
// Tile positions count from the top-left tile; positions outside the grid
// (or not finite) name no tile: they answer nothing and change nothing.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/2d/Node.h"
#include "engine/base/Value.h"
#include "engine/renderer/Texture2D.h"
#include "engine/standin/RetainedPointer.h"
#include "engine/tilemap/TMXTileFlags.h"
#include "engine/tilemap/TMXTilesetInfo.h"

namespace veng {

class Sprite;
class TMXLayerInfo;
class TMXMapInfo;

namespace experimental {

class TMXLayer : public Node {
public:
    // Null when the layer record or the map description is missing; the
    // tileset may be null (a layer of empty tiles).
    static TMXLayer* create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    TMXLayer() = default;
    ~TMXLayer() override;

    // Takes the layer's name, size, tiles and properties from its record
    // and the orientation and tile size from the map.
    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Tiles get their sprites when asked for, so there is nothing to set up.
    void setupTiles() {}
    // Places a sprite as the tile `gid` at a tile position shows: its
    // rectangle in the tileset, its flips and its place in the layer.
    void setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, int gid);

    // The id at a tile position with its flip bits split off into `flags`
    // (when given); 0 outside the grid.
    std::uint32_t getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags_* flags = nullptr) const;
    // The id's own flip bits are kept; the flags are added to them.
    void setTileGID(int gid, const Vec2& tileCoordinate);
    void setTileGID(int gid, const Vec2& tileCoordinate, TMXTileFlags_ flags);
    void removeTileAt(const Vec2& tileCoordinate);
    // The tile's sprite, made once; null for an empty tile or a position
    // outside the grid.
    Sprite* getTileAt(const Vec2& tileCoordinate);
    // Where the tile's lower-left corner lies in the layer (orthogonal
    // geometry, which the other orientations answer as well).
    Vec2 getPositionAt(const Vec2& tileCoordinate) const;

    // A property the layer lacks gives a value without type.
    Value getProperty(const std::string& propertyName) const;
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    const std::string& getLayerName() const { return _layerName; }
    void setLayerName(const std::string& layerName) { _layerName = layerName; }
    // The size scripts may set; the grid keeps the size it was made with.
    const Size& getLayerSize() const { return _layerSize; }
    void setLayerSize(const Size& size) { _layerSize = size; }
    const Size& getMapTileSize() const { return _mapTileSize; }
    void setMapTileSize(const Size& size) { _mapTileSize = size; }
    int getLayerOrientation() const { return _layerOrientation; }
    void setLayerOrientation(int orientation) { _layerOrientation = orientation; }
    // Retained; a new tileset releases the old one.
    TMXTilesetInfo* getTileSet() const { return _tileSet; }
    void setTileSet(TMXTilesetInfo* tileset) { _tileSet = tileset; }

private:
    // The grid index of a position, or -1 outside the grid.
    long indexOf(const Vec2& tileCoordinate) const;
    void putTile(std::uint32_t gid, const Vec2& tileCoordinate);
    void dressSprite(Sprite* sprite, std::uint32_t gid) const;
    void forgetSprite(long index);
    void forgetAllSprites();

    std::string _layerName;
    Size _layerSize;
    Size _mapTileSize;
    int _layerOrientation = 0;
    ValueMap _properties;
    RetainedPointer<TMXTilesetInfo> _tileSet;
    RetainedPointer<Texture2D> _texture;
    std::vector<std::uint32_t> _tiles;
    int _gridWidth = 0;
    int _gridHeight = 0;
    // The sprites made so far, by grid index, each retained.
    std::unordered_map<long, Sprite*> _tileSprites;
};

}  // namespace experimental
}  // namespace veng

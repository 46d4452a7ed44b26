// What a tile layer of a TMX map is, for the core layer and the
// experimental one alike: its grid of tile ids (flip bits included), the
// tileset its tiles are cut from, and the sprites of the tiles that scripts
// have asked for. The stand-in draws nothing; a tile's sprite is made when
// first asked for and kept as the layer's child.
//
// The layers differ in the node they are built on (`NodeBase`), the integer
// type their setters take tile ids in (`Gid`: a script's number is narrowed
// to it), where their texture lives, and the name setTileGID is recorded
// under. Each publishes the protected members it offers on top. The
// members are compiled once, in BasicTMXLayer.cpp, for those two layers.
//
// Tile positions count from the top-left tile; positions outside the grid
// (or not finite) name no tile: they answer nothing and change nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/2d/Sprite.h"
#include "engine/base/Value.h"
#include "engine/math/MathTypes.h"
#include "engine/base/RefPtr.h"
#include "engine/tilemap/TMXTileFlags.h"
#include "engine/tilemap/TMXTilesetInfo.h"
#include "engine/tilemap/TileLayout.h"

namespace veng {

class Texture2D;
class TMXLayerInfo;
class TMXMapInfo;

template <class NodeBase, class Gid>
class BasicTMXLayer : public NodeBase {
public:
    ~BasicTMXLayer() override;

    // Takes the layer's name, size, tiles and properties from its record
    // and the orientation and tile size from the map, and the tileset's
    // image, when it can be read, as the texture. False, leaving the layer
    // as it was, when the layer record or the map description is missing or
    // the record's grid is not whole; the tileset may be null (a layer of
    // empty tiles).
    bool initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);
    // Tiles get their sprites when asked for, so there is nothing to set up.
    void setupTiles() {}

    // The id at a tile position with its flip bits split off into `flags`
    // (when given); 0 outside the grid.
    std::uint32_t getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags_* flags = nullptr) const;
    // The id's own flip bits are kept; the flags are added to them.
    void setTileGID(Gid gid, const Vec2& tileCoordinate);
    void setTileGID(Gid gid, const Vec2& tileCoordinate, TMXTileFlags_ flags);
    void removeTileAt(const Vec2& tileCoordinate);
    // The tile's sprite, made once, a child of the layer; null for an empty
    // tile, a position outside the grid, or a sprite the layer refuses as a
    // child (it would nest too deep).
    Sprite* getTileAt(const Vec2& tileCoordinate);
    // Where the tile's lower-left corner lies in the layer, as the layer's
    // orientation lays its tiles out (TileLayout.h); a tile's sprite stands
    // there.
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

protected:
    // `setTileGIDCall` is the name setTileGID is recorded under.
    explicit BasicTMXLayer(const char* setTileGIDCall) : _setTileGIDCall(setTileGIDCall) {}

    // Takes the tileset's image (null when there is none) as the texture
    // the tiles are cut from; false refuses the layer.
    virtual bool useTileTexture(Texture2D* texture) = 0;
    // The texture a tile's sprite is made with.
    virtual Texture2D* tileTexture() const = 0;

    // Places a sprite as the tile `gid` at a tile position shows: its
    // rectangle in the tileset, its flips and its place in the layer.
    void setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, Gid gid);
    // Drops the grid of ids; sprites already made stay.
    void releaseMap();
    // Replaces the grid's ids with the first getTileCount() values of
    // `tiles`, which must hold at least that many. Sprites already made stay.
    void setTiles(const std::uint32_t* tiles);
    std::size_t getTileCount() const { return _tiles.size(); }

private:
    // The grid index of a position, or -1 outside the grid.
    long indexOf(const Vec2& tileCoordinate) const;
    // Gives a made sprite the tile's rectangle and flips.
    void dressSprite(Sprite* sprite, std::uint32_t gid) const;
    void putTile(std::uint32_t gid, const Vec2& tileCoordinate);
    void forgetSprite(long index);
    void forgetAllSprites();

    const char* _setTileGIDCall;
    std::string _layerName;
    Size _layerSize;
    Size _mapTileSize;
    int _layerOrientation = 0;
    // The map's stagger, for staggered and hexagonal layers.
    TileStagger _stagger;
    ValueMap _properties;
    RefPtr<TMXTilesetInfo> _tileSet;
    std::vector<std::uint32_t> _tiles;
    int _gridWidth = 0;
    int _gridHeight = 0;
    // The sprites made so far, by grid index.
    std::unordered_map<long, RefPtr<Sprite>> _tileSprites;
};

}  // namespace veng

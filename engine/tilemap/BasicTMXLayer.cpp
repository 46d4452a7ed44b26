/*
 * Keeps a map layer as a grid of tile ids, stored row by row with the flip flags in the same word,
 * and makes a sprite for a tile only when getTileAt asks for it. Initialisation fills the grid and
 * the map's measures, which the other methods rely on. Coordinates are turned into a grid index,
 * which also keys the sprites made so far. Writing a tile changes the grid first and then updates
 * or removes its sprite if there is one.
 */
#include "engine/tilemap/BasicTMXLayer.h"

#include <algorithm>

#include "engine/2d/Sprite.h"
#include "engine/2d/SpriteBatchNode.h"
#include "engine/base/CallObserver.h"
#include "engine/base/CheckedNarrowing.h"
#include "engine/director/Director.h"
#include "engine/renderer/TextureCache.h"
#include "engine/tilemap/TMXLayerInfo.h"
#include "engine/tilemap/TMXMapInfo.h"

namespace veng {

template <class NodeBase, class Gid>
BasicTMXLayer<NodeBase, Gid>::~BasicTMXLayer() {
    forgetAllSprites();
}

template <class NodeBase, class Gid>
bool BasicTMXLayer<NodeBase, Gid>::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo,
                                                       TMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo) return false;
    const Size& size = layerInfo->_layerSize;
    // The record's grid must be whole: width × height ids.
    if (!(size.width >= 0 && size.height >= 0 && fitsIn<int>(size.width) && fitsIn<int>(size.height)))
        return false;
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    // Multiplied as size_t, so a large grid does not overflow int; a 10 by 8 layer needs exactly
    // 80 ids.
    if (layerInfo->_tiles.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;

    Texture2D* texture = nullptr;
    if (tilesetInfo && !tilesetInfo->_sourceImage.empty())
        texture = Director::getInstance()->getTextureCache()->addImage(tilesetInfo->_sourceImage);
    // The texture may still be null here, without a tileset or an image name; useTileTexture
    // decides whether the layer can go on. The fields below are overwritten only after this last
    // check.
    if (!useTileTexture(texture)) return false;

    // The records are keyed by grid index, so those of an earlier map would be taken for tiles of
    // the new one.
    forgetAllSprites();
    _layerName = layerInfo->_name;
    _layerSize = size;
    _tiles = layerInfo->_tiles;
    _gridWidth = width;
    _gridHeight = height;
    _properties = layerInfo->getProperties();
    _tileSet = tilesetInfo;
    _layerOrientation = mapInfo->getOrientation();
    _stagger = mapInfo->getStagger();
    _mapTileSize = mapInfo->getTileSize();
    this->setVisible(layerInfo->_visible);
    this->setOpacity(layerInfo->_opacity);
    // Ten by eight tiles of 32 by 32 give 320 by 256, whatever the orientation.
    this->setContentSize(Size(_layerSize.width * _mapTileSize.width, _layerSize.height * _mapTileSize.height));
    return true;
}

// With a grid of 0 by 0, indexOf answers -1 for every coordinate: from then on ids read as 0,
// writes do nothing and getTileAt gives null. Sprites already made are left alone.
template <class NodeBase, class Gid>
void BasicTMXLayer<NodeBase, Gid>::releaseMap() {
    _tiles.clear();
    _tiles.shrink_to_fit();
    _gridWidth = 0;
    _gridHeight = 0;
}

template <class NodeBase, class Gid>
long BasicTMXLayer<NodeBase, Gid>::indexOf(const Vec2& tileCoordinate) const {
    // Compared as doubles, which hold every grid size exactly.
    const double x = tileCoordinate.x;
    const double y = tileCoordinate.y;
    // Written as a negated "inside" test so that NaN, which fails every comparison, is refused
    // too.
    if (!(x >= 0 && y >= 0 && x < _gridWidth && y < _gridHeight)) return -1;
    // Fractions are dropped: in a grid 10 wide, (3.7, 2) becomes 2 * 10 + 3 = 23.
    const long index = static_cast<long>(y) * _gridWidth + static_cast<long>(x);
    return static_cast<std::size_t>(index) < _tiles.size() ? index : -1;
}

// Splits the stored word into the id it returns and the flip flags, which go to `flags` when that
// is not null. Outside the grid both are 0.
template <class NodeBase, class Gid>
std::uint32_t BasicTMXLayer<NodeBase, Gid>::getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags_* flags) const {
    const long index = indexOf(tileCoordinate);
    const std::uint32_t stored = index < 0 ? 0 : _tiles[static_cast<std::size_t>(index)];
    if (flags) *flags = static_cast<TMXTileFlags_>(stored & kTMXFlippedAll);
    return stored & kTMXFlippedMask;
}

template <class NodeBase, class Gid>
void BasicTMXLayer<NodeBase, Gid>::setTileGID(Gid gid, const Vec2& tileCoordinate) {
    noteCall(_setTileGIDCall, gid, tileCoordinate);
    putTile(static_cast<std::uint32_t>(gid), tileCoordinate);
}

template <class NodeBase, class Gid>
void BasicTMXLayer<NodeBase, Gid>::setTileGID(Gid gid, const Vec2& tileCoordinate, TMXTileFlags_ flags) {
    noteCall(_setTileGIDCall, gid, tileCoordinate, static_cast<std::int32_t>(flags));
    // Id and flags share one word, the form in which the grid keeps a tile and getTileGIDAt takes
    // it apart.
    putTile(static_cast<std::uint32_t>(gid) | static_cast<std::uint32_t>(flags), tileCoordinate);
}

// The one way single tiles are written; coordinates outside the grid are ignored. A tile without a
// sprite changes in the grid only, and getTileAt later builds its sprite from there.
template <class NodeBase, class Gid>
void BasicTMXLayer<NodeBase, Gid>::putTile(std::uint32_t gid, const Vec2& tileCoordinate) {
    const long index = indexOf(tileCoordinate);
    if (index < 0) return;
    _tiles[static_cast<std::size_t>(index)] = gid;
    auto made = _tileSprites.find(index);
    if (made == _tileSprites.end()) return;
    // The flags are masked off first, so a word with flags but id 0 still counts as an empty tile.
    if ((gid & kTMXFlippedMask) == 0)
        forgetSprite(index);
    else
        dressSprite(made->second, gid);
}

template <class NodeBase, class Gid>
void BasicTMXLayer<NodeBase, Gid>::removeTileAt(const Vec2& tileCoordinate) {
    // Id 0 is the empty tile, so this also removes the sprite if one was made.
    putTile(0, tileCoordinate);
}

template <class NodeBase, class Gid>
Sprite* BasicTMXLayer<NodeBase, Gid>::getTileAt(const Vec2& tileCoordinate) {
    const long index = indexOf(tileCoordinate);
    if (index < 0) return nullptr;
    const std::uint32_t gid = _tiles[static_cast<std::size_t>(index)];
    if ((gid & kTMXFlippedMask) == 0) return nullptr;
    auto made = _tileSprites.find(index);
    // A sprite a script took out of the layer is replaced by a new one.
    if (made != _tileSprites.end() && made->second->getParent() == this) return made->second;
    // Drops the stale record, if any. Its sprite no longer has this layer as parent, so
    // forgetSprite leaves it where it is now.
    forgetSprite(index);
    Sprite* sprite = Sprite::createWithTexture(tileTexture(), Rect());
    if (!sprite) return nullptr;
    // The index turned back into a coordinate: 23 in a grid 10 wide is column 3, row 2.
    setupTileSprite(sprite,
                    Vec2(static_cast<float>(index % _gridWidth), static_cast<float>(index / _gridWidth)),
                    static_cast<Gid>(gid));
    sprite->setOpacity(this->getOpacity());
    // The grid index serves as z order, so tiles of later rows, and later ones within a row, are
    // drawn above earlier ones.
    const int z = static_cast<int>(index);
    // The layer's sprite of the tile once it is a child: one the tree
    // refuses is none.
    const bool joined = Node::addRecorded(this, sprite, [&] { this->addChild(sprite, z, z); },
                                          [&] { _tileSprites[index] = sprite; });
    return joined ? sprite : nullptr;
}

template <class NodeBase, class Gid>
void BasicTMXLayer<NodeBase, Gid>::setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, Gid gid) {
    if (!sprite) return;
    dressSprite(sprite, static_cast<std::uint32_t>(gid));
    // Anchored at its corner, so the position from getPositionAt is that of the tile's corner, not
    // its middle.
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(getPositionAt(tileCoordinate));
}

// Used for new sprites and for those whose tile changed, so both flips are set each time, on or
// off; otherwise an old flip would stay. Without a tileset the sprite shows one map tile's size
// from the texture's origin.
template <class NodeBase, class Gid>
void BasicTMXLayer<NodeBase, Gid>::dressSprite(Sprite* sprite, std::uint32_t gid) const {
    const Rect rect = _tileSet ? static_cast<TMXTilesetInfo*>(_tileSet)->getRectForGID(gid)
                               : Rect(Vec2::ZERO, _mapTileSize);
    sprite->setTextureRect(rect);
    sprite->setFlippedX((gid & kTMXTileHorizontalFlag) != 0);
    sprite->setFlippedY((gid & kTMXTileVerticalFlag) != 0);
}

template <class NodeBase, class Gid>
void BasicTMXLayer<NodeBase, Gid>::forgetSprite(long index) {
    auto made = _tileSprites.find(index);
    if (made == _tileSprites.end()) return;
    // Keeps the sprite alive past the erase, for the parent check and removal below. The record
    // goes first, so the map no longer lists the sprite while it is being removed.
    const RefPtr<Sprite> sprite = std::move(made->second);
    _tileSprites.erase(made);
    if (sprite->getParent() == this) this->removeChild(sprite, true);
}

template <class NodeBase, class Gid>
void BasicTMXLayer<NodeBase, Gid>::forgetAllSprites() {
    _tileSprites.clear();
}

template <class NodeBase, class Gid>
Vec2 BasicTMXLayer<NodeBase, Gid>::getPositionAt(const Vec2& tileCoordinate) const {
    return tilePosition(_layerOrientation, _stagger, _layerSize, _mapTileSize, tileCoordinate);
}

template <class NodeBase, class Gid>
Value BasicTMXLayer<NodeBase, Gid>::getProperty(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it == _properties.end() ? Value() : it->second;
}

// Reads as many words as the grid holds, so the caller's array must be at least that long; null
// changes nothing.
template <class NodeBase, class Gid>
void BasicTMXLayer<NodeBase, Gid>::setTiles(const std::uint32_t* tiles) {
    if (tiles) std::copy(tiles, tiles + _tiles.size(), _tiles.begin());
}

// The two layers there are: the core's, a sprite batch taking ids unsigned,
// and the experimental one, a plain node taking them signed.
template class BasicTMXLayer<SpriteBatchNode, std::uint32_t>;
// The template's bodies are in this source file, so a layer with another base or id type needs its
// own instantiation here. Signed ids are cast to unsigned before they are stored, which keeps
// their bits, flags included.
template class BasicTMXLayer<Node, int>;

}  // namespace veng

#include "engine/tilemap/experimental/TMXLayer.h"

#include <new>

#include "engine/2d/Sprite.h"
#include "engine/base/Director.h"
#include "engine/renderer/TextureCache.h"
#include "engine/testing/CallRecorder.h"
#include "engine/tilemap/TMXLayerInfo.h"
#include "engine/tilemap/TMXMapInfo.h"

namespace veng {
namespace experimental {

TMXLayer* TMXLayer::create(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    CallRecorder::record("experimental::TMXLayer::create", tilesetInfo, layerInfo, mapInfo);
    return autoreleasedIfInitialised(new (std::nothrow) TMXLayer(), [&](TMXLayer* layer) {
        return layer->initWithTilesetInfo(tilesetInfo, layerInfo, mapInfo);
    });
}

TMXLayer::~TMXLayer() { forgetAllSprites(); }

bool TMXLayer::initWithTilesetInfo(TMXTilesetInfo* tilesetInfo, TMXLayerInfo* layerInfo,
                                   TMXMapInfo* mapInfo) {
    if (!layerInfo || !mapInfo) return false;
    const Size& size = layerInfo->_layerSize;
    // The record's grid must be whole: width × height ids. 2147483648.0f is
    // the first float past INT32_MAX.
    if (!(size.width >= 0 && size.height >= 0 && size.width < 2147483648.0f && size.height < 2147483648.0f))
        return false;
    const int width = static_cast<int>(size.width);
    const int height = static_cast<int>(size.height);
    if (layerInfo->_tiles.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
        return false;

    forgetAllSprites();
    _texture = nullptr;
    if (tilesetInfo && !tilesetInfo->_sourceImage.empty())
        _texture = Director::getInstance()->getTextureCache()->addImage(tilesetInfo->_sourceImage);
    _layerName = layerInfo->_name;
    _layerSize = size;
    _tiles = layerInfo->_tiles;
    _gridWidth = width;
    _gridHeight = height;
    _properties = layerInfo->getProperties();
    _tileSet = tilesetInfo;
    _layerOrientation = mapInfo->getOrientation();
    _mapTileSize = mapInfo->getTileSize();
    setVisible(layerInfo->_visible);
    setOpacity(layerInfo->_opacity);
    setContentSize(Size(_layerSize.width * _mapTileSize.width, _layerSize.height * _mapTileSize.height));
    return true;
}

long TMXLayer::indexOf(const Vec2& tileCoordinate) const {
    // Compared as doubles, which hold every grid size exactly.
    const double x = tileCoordinate.x;
    const double y = tileCoordinate.y;
    if (!(x >= 0 && y >= 0 && x < _gridWidth && y < _gridHeight)) return -1;
    const long index = static_cast<long>(y) * _gridWidth + static_cast<long>(x);
    return static_cast<std::size_t>(index) < _tiles.size() ? index : -1;
}

std::uint32_t TMXLayer::getTileGIDAt(const Vec2& tileCoordinate, TMXTileFlags_* flags) const {
    const long index = indexOf(tileCoordinate);
    const std::uint32_t stored = index < 0 ? 0 : _tiles[static_cast<std::size_t>(index)];
    if (flags) *flags = static_cast<TMXTileFlags_>(stored & kTMXFlippedAll);
    return stored & kTMXFlippedMask;
}

void TMXLayer::setTileGID(int gid, const Vec2& tileCoordinate) {
    CallRecorder::record("experimental::TMXLayer::setTileGID", gid, tileCoordinate);
    putTile(static_cast<std::uint32_t>(gid), tileCoordinate);
}

void TMXLayer::setTileGID(int gid, const Vec2& tileCoordinate, TMXTileFlags_ flags) {
    CallRecorder::record("experimental::TMXLayer::setTileGID", gid, tileCoordinate,
                         static_cast<std::int32_t>(flags));
    putTile(static_cast<std::uint32_t>(gid) | static_cast<std::uint32_t>(flags), tileCoordinate);
}

void TMXLayer::removeTileAt(const Vec2& tileCoordinate) { putTile(0, tileCoordinate); }

void TMXLayer::putTile(std::uint32_t gid, const Vec2& tileCoordinate) {
    const long index = indexOf(tileCoordinate);
    if (index < 0) return;
    _tiles[static_cast<std::size_t>(index)] = gid;
    auto made = _tileSprites.find(index);
    if (made == _tileSprites.end()) return;
    if ((gid & kTMXFlippedMask) == 0)
        forgetSprite(index);
    else
        dressSprite(made->second, gid);
}

Sprite* TMXLayer::getTileAt(const Vec2& tileCoordinate) {
    const long index = indexOf(tileCoordinate);
    if (index < 0) return nullptr;
    const std::uint32_t gid = _tiles[static_cast<std::size_t>(index)];
    if ((gid & kTMXFlippedMask) == 0) return nullptr;
    auto made = _tileSprites.find(index);
    // A sprite a script took out of the layer is replaced by a new one.
    if (made != _tileSprites.end() && made->second->getParent() == this) return made->second;
    forgetSprite(index);
    Sprite* sprite = Sprite::createWithTexture(_texture, Rect());
    if (!sprite) return nullptr;
    setupTileSprite(sprite,
                    Vec2(static_cast<float>(index % _gridWidth), static_cast<float>(index / _gridWidth)),
                    static_cast<int>(gid));
    sprite->setOpacity(getOpacity());
    const int z = static_cast<int>(index);
    addChild(sprite, z, z);
    sprite->retain();
    _tileSprites[index] = sprite;
    return sprite;
}

void TMXLayer::setupTileSprite(Sprite* sprite, const Vec2& tileCoordinate, int gid) {
    if (!sprite) return;
    dressSprite(sprite, static_cast<std::uint32_t>(gid));
    sprite->setAnchorPoint(Vec2::ZERO);
    sprite->setPosition(getPositionAt(tileCoordinate));
}

void TMXLayer::dressSprite(Sprite* sprite, std::uint32_t gid) const {
    const Rect rect = _tileSet ? static_cast<TMXTilesetInfo*>(_tileSet)->getRectForGID(gid)
                               : Rect(Vec2::ZERO, _mapTileSize);
    sprite->setTextureRect(rect);
    sprite->setFlippedX((gid & kTMXTileHorizontalFlag) != 0);
    sprite->setFlippedY((gid & kTMXTileVerticalFlag) != 0);
}

void TMXLayer::forgetSprite(long index) {
    auto made = _tileSprites.find(index);
    if (made == _tileSprites.end()) return;
    Sprite* sprite = made->second;
    _tileSprites.erase(made);
    if (sprite->getParent() == this) removeChild(sprite, true);
    sprite->release();
}

void TMXLayer::forgetAllSprites() {
    for (auto& made : _tileSprites) made.second->release();
    _tileSprites.clear();
}

Vec2 TMXLayer::getPositionAt(const Vec2& tileCoordinate) const {
    return Vec2(tileCoordinate.x * _mapTileSize.width,
                (_layerSize.height - 1 - tileCoordinate.y) * _mapTileSize.height);
}

Value TMXLayer::getProperty(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it == _properties.end() ? Value() : it->second;
}

}  // namespace experimental
}  // namespace veng

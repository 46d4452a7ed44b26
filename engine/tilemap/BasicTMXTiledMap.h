// What a node showing a TMX map is, for the core map and the experimental
// one alike: made from a map file or from XML text, it makes one `Layer`
// child per layer of the map (in the map's order) and keeps the map's size,
// tile size, orientation, properties, the properties of single tiles and
// its object groups. `Map` is the class built on this one: the class the
// creators make.
#pragma once

#include <cstdint>
#include <string>

#include "engine/2d/Node.h"
#include "engine/base/Creation.h"
#include "engine/base/RefPtr.h"
#include "engine/base/Turns.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/tilemap/TMXLayerInfo.h"
#include "engine/tilemap/TMXMapInfo.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTileFlags.h"
#include "engine/tilemap/TMXTilesetInfo.h"

namespace veng {

template <class Map, class Layer>
class BasicTMXTiledMap : public Node {
public:
    // Null when the map does not load.
    static Map* create(const std::string& tmxFile) {
        return createInitialized<Map>([&](Map* map) { return map->initWithTMXFile(tmxFile); });
    }
    static Map* createWithXML(const std::string& tmxString, const std::string& resourcePath) {
        return createInitialized<Map>([&](Map* map) { return map->initWithXML(tmxString, resourcePath); });
    }

    // False, leaving the map as it was, when the map does not load; a map
    // that loads replaces the layers an earlier one made. False too when a
    // handler of those layers leaving built the map again meanwhile: that
    // map stands.
    bool initWithTMXFile(const std::string& tmxFile) { return buildWithMapInfo(TMXMapInfo::create(tmxFile)); }
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath) {
        return buildWithMapInfo(TMXMapInfo::createWithXML(tmxString, resourcePath));
    }

    // The first layer child of that name; null when there is none.
    Layer* getLayer(const std::string& layerName) const {
        for (Node* child : getChildren()) {
            auto* layer = dynamic_cast<Layer*>(child);
            if (layer && layer->getLayerName() == layerName) return layer;
        }
        return nullptr;
    }
    // The first object group of that name; null when there is none.
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const {
        for (TMXObjectGroup* group : _objectGroups)
            if (group->getGroupName() == groupName) return group;
        return nullptr;
    }
    // A property the map lacks gives a value without type.
    Value getProperty(const std::string& propertyName) const {
        auto it = _properties.find(propertyName);
        return it == _properties.end() ? Value() : it->second;
    }
    // The properties of one tile id; a value without type when it has none.
    Value getPropertiesForGID(int gid) const {
        auto it = _tileProperties.find(gid);
        return it == _tileProperties.end() ? Value() : it->second;
    }

    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& mapSize) { _mapSize = mapSize; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& tileSize) { _tileSize = tileSize; }
    int getMapOrientation() const { return _mapOrientation; }
    void setMapOrientation(int orientation) { _mapOrientation = orientation; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }
    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }

protected:
    BasicTMXTiledMap() = default;

private:
    bool buildWithMapInfo(TMXMapInfo* mapInfo);
    // The tileset whose ids hold the layer's first non-empty tile; null for
    // an empty layer or ids no tileset holds.
    static TMXTilesetInfo* tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = TMXOrientationOrtho;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
    // The layers this map made, so a new map replaces only those.
    Vector<Layer*> _madeLayers;
    Turns _builds;
};

template <class Map, class Layer>
bool BasicTMXTiledMap<Map, Layer>::buildWithMapInfo(TMXMapInfo* mapInfo) {
    if (!mapInfo) return false;
    Vector<Layer*> layers;
    for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
        Layer* layer = Layer::create(tilesetForLayer(layerInfo, mapInfo), layerInfo, mapInfo);
        if (!layer) return false;
        layers.pushBack(layer);
    }
    // The handlers of the old layers leaving may build the map again, or
    // let go of it: a build begun meanwhile stands.
    const RefPtr<Node> hold(this);
    const Turns::Turn turn = _builds.begin();
    const Vector<Layer*> leaving = _madeLayers;
    for (Layer* old : leaving) {
        if (old->getParent() == this) removeChild(old, true);
        if (turn.overtaken()) return false;
    }
    _madeLayers = layers;
    int order = 0;
    for (Layer* layer : layers) {
        addChild(layer, order, order);
        ++order;
    }
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();
    setContentSize(Size(_mapSize.width * _tileSize.width, _mapSize.height * _tileSize.height));
    return true;
}

template <class Map, class Layer>
TMXTilesetInfo* BasicTMXTiledMap<Map, Layer>::tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo) {
    std::uint32_t first = 0;
    for (std::uint32_t gid : layerInfo->_tiles) {
        if ((gid & kTMXFlippedMask) != 0) {
            first = gid & kTMXFlippedMask;
            break;
        }
    }
    if (first == 0) return nullptr;
    TMXTilesetInfo* found = nullptr;
    for (TMXTilesetInfo* tileset : mapInfo->getTilesets())
        if (tileset->_firstGid <= first && (!found || tileset->_firstGid >= found->_firstGid))
            found = tileset;
    return found;
}

}  // namespace veng

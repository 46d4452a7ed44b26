/*
 * Builds a map node from a parsed TMX description, with one child layer for each layer record.
 * Both init methods pass their parsed description to buildWithMapInfo, which refuses null, makes
 * the layers, swaps them for those of an earlier build and takes over the map's data. The lookups
 * then read the children and that data.
 */
#include "engine/tilemap/experimental/TMXTiledMap.h"

#include <new>

#include "engine/tilemap/TMXTiledMap.h"

namespace veng {
namespace experimental {

TMXTiledMap* TMXTiledMap::create(const std::string& tmxFile) {
    return autoreleasedIfInitialised(new (std::nothrow) TMXTiledMap(),
                                     [&](TMXTiledMap* map) { return map->initWithTMXFile(tmxFile); });
}

TMXTiledMap* TMXTiledMap::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
    return autoreleasedIfInitialised(new (std::nothrow) TMXTiledMap(), [&](TMXTiledMap* map) {
        return map->initWithXML(tmxString, resourcePath);
    });
}

bool TMXTiledMap::initWithTMXFile(const std::string& tmxFile) {
    return buildWithMapInfo(TMXMapInfo::create(tmxFile));
}

bool TMXTiledMap::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    return buildWithMapInfo(TMXMapInfo::createWithXML(tmxString, resourcePath));
}

bool TMXTiledMap::buildWithMapInfo(TMXMapInfo* mapInfo) {
    if (!mapInfo) return false;
    // All new layers are made before this node changes, so a failure midway leaves the earlier
    // layers and data as they were.
    Vector<TMXLayer*> layers;
    for (TMXLayerInfo* layerInfo : mapInfo->getLayers()) {
        TMXLayer* layer =
            TMXLayer::create(veng::TMXTiledMap::tilesetForLayer(layerInfo, mapInfo), layerInfo, mapInfo);
        if (!layer) return false;
        layers.pushBack(layer);
    }
    // An earlier layer may since have been detached or given another parent, so only those still
    // under this node are removed; children that were not made here stay.
    for (TMXLayer* old : _madeLayers)
        if (old->getParent() == this) removeChild(old, true);
    _madeLayers = layers;
    int order = 0;
    for (TMXLayer* layer : _madeLayers) {
        // The first record's layer gets 0, the next 1, and so on, following the order of the
        // records.
        addChild(layer, order, order);
        ++order;
    }
    _mapSize = mapInfo->getMapSize();
    _tileSize = mapInfo->getTileSize();
    _mapOrientation = mapInfo->getOrientation();
    _objectGroups = mapInfo->getObjectGroups();
    _properties = mapInfo->getProperties();
    _tileProperties = mapInfo->getTileProperties();
    // The size is tiles times tile size whatever the orientation: 10 x 8 tiles of 64 x 32 give 640
    // x 256.
    setContentSize(Size(_mapSize.width * _tileSize.width, _mapSize.height * _tileSize.height));
    return true;
}

TMXLayer* TMXTiledMap::getLayer(const std::string& layerName) const {
    // Searching the children rather than _madeLayers means a removed layer is no longer found;
    // when names repeat, the first match wins.
    for (Node* child : getChildren()) {
        auto* layer = dynamic_cast<TMXLayer*>(child);
        if (layer && layer->getLayerName() == layerName) return layer;
    }
    return nullptr;
}

TMXObjectGroup* TMXTiledMap::getObjectGroup(const std::string& groupName) const {
    for (TMXObjectGroup* group : _objectGroups)
        if (group->getGroupName() == groupName) return group;
    return nullptr;
}

Value TMXTiledMap::getProperty(const std::string& propertyName) const {
    auto it = _properties.find(propertyName);
    return it == _properties.end() ? Value() : it->second;
}

Value TMXTiledMap::getPropertiesForGID(int gid) const {
    // The id is looked up as given, with no flip bits masked off.
    auto it = _tileProperties.find(gid);
    return it == _tileProperties.end() ? Value() : it->second;
}

}  // namespace experimental
}  // namespace veng

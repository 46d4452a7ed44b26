// A node that shows a TMX map: made from a map file or from XML text, it
// makes one TMXLayer child per layer of the map (in the map's order) and
// keeps the map's size, tile size, orientation, properties and object
// groups.
#pragma once

#include <string>

#include "engine/2d/Node.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXMapInfo.h"
#include "engine/tilemap/TMXObjectGroup.h"

namespace veng {

class TMXTiledMap : public Node {
public:
    // Null when the map does not load.
    static TMXTiledMap* create(const std::string& tmxFile);
    static TMXTiledMap* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXTiledMap() = default;

    // False, leaving the map as it was, when the map does not load; a map
    // that loads replaces the layers an earlier one made.
    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);

    // The first layer child of that name; null when there is none.
    TMXLayer* getLayer(const std::string& layerName) const;
    // The first object group of that name; null when there is none.
    TMXObjectGroup* getObjectGroup(const std::string& groupName) const;
    // A property the map lacks gives a value without type.
    Value getProperty(const std::string& propertyName) const;
    // The properties of one tile id; a value without type when it has none.
    Value getPropertiesForGID(int gid) const;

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

    // The tileset whose ids hold the layer's first non-empty tile; null for
    // an empty layer or ids no tileset holds. The experimental map picks its
    // layers' tilesets the same way.
    static TMXTilesetInfo* tilesetForLayer(TMXLayerInfo* layerInfo, TMXMapInfo* mapInfo);

private:
    bool buildWithMapInfo(TMXMapInfo* mapInfo);

    Size _mapSize;
    Size _tileSize;
    int _mapOrientation = TMXOrientationOrtho;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
    // The layers this map made, so a new map replaces only those.
    Vector<TMXLayer*> _madeLayers;
};

}  // namespace veng

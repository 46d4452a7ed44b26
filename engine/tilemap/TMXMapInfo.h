// The parsed description of a TMX map: orientation, map and tile size,
// properties, tilesets (with the properties of single tiles, filed by tile
// id), tile layers and object groups.
//
// Maps come from a file (through FileUtils) or from XML text with the
// directory its images are named from. A map that does not parse (malformed
// XML, an unknown orientation, encoding or compression, layer data of the
// wrong length, a size whose tile count does not fit) leaves the
// description as it was and answers false.
#pragma once

#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Value.h"
#include "engine/base/Vector.h"
#include "engine/math/MathTypes.h"
#include "engine/tilemap/TMXLayerInfo.h"
#include "engine/tilemap/TMXObjectGroup.h"
#include "engine/tilemap/TMXTilesetInfo.h"
#include "engine/tilemap/TileLayout.h"

namespace veng {

class TMXMapInfo : public Ref {
public:
    static TMXMapInfo* create(const std::string& tmxFile);
    static TMXMapInfo* createWithXML(const std::string& tmxString, const std::string& resourcePath);

    TMXMapInfo() = default;

    bool initWithTMXFile(const std::string& tmxFile);
    bool initWithXML(const std::string& tmxString, const std::string& resourcePath);
    // Parse into this description; images are named from the file's
    // directory, or from the resource path for text.
    bool parseXMLFile(const std::string& xmlFilename);
    bool parseXMLString(const std::string& xmlString);

    int getOrientation() const { return _orientation; }
    void setOrientation(int orientation) { _orientation = orientation; }
    const Size& getMapSize() const { return _mapSize; }
    void setMapSize(const Size& mapSize) { _mapSize = mapSize; }
    const Size& getTileSize() const { return _tileSize; }
    void setTileSize(const Size& tileSize) { _tileSize = tileSize; }
    // How a staggered or hexagonal map shifts its rows or columns, and the
    // length of a hexagon's straight side. The file gives them for those
    // maps only; a missing or unknown value is the default (axis y, odd, 0).
    const TileStagger& getStagger() const { return _stagger; }
    void setStagger(const TileStagger& stagger) { _stagger = stagger; }

    Vector<TMXLayerInfo*>& getLayers() { return _layers; }
    void setLayers(const Vector<TMXLayerInfo*>& layers) { _layers = layers; }
    Vector<TMXTilesetInfo*>& getTilesets() { return _tilesets; }
    void setTilesets(const Vector<TMXTilesetInfo*>& tilesets) { _tilesets = tilesets; }
    Vector<TMXObjectGroup*>& getObjectGroups() { return _objectGroups; }
    void setObjectGroups(const Vector<TMXObjectGroup*>& groups) { _objectGroups = groups; }

    ValueMap& getProperties() { return _properties; }
    void setProperties(const ValueMap& properties) { _properties = properties; }
    ValueMapIntKey& getTileProperties() { return _tileProperties; }
    void setTileProperties(const ValueMapIntKey& tileProperties) { _tileProperties = tileProperties; }

    const std::string& getTMXFileName() const { return _TMXFileName; }
    void setTMXFileName(const std::string& fileName) { _TMXFileName = fileName; }
    const std::string& getResourcePath() const { return _resources; }

    // The state a streaming reader keeps; this one reads the whole document
    // at once and only keeps what it is given.
    int getParentElement() const { return _parentElement; }
    void setParentElement(int element) { _parentElement = element; }
    int getParentGID() const { return _parentGID; }
    void setParentGID(int gid) { _parentGID = gid; }
    int getLayerAttribs() const { return _layerAttribs; }
    void setLayerAttribs(int attribs) { _layerAttribs = attribs; }
    bool isStoringCharacters() const { return _storingCharacters; }
    void setStoringCharacters(bool storing) { _storingCharacters = storing; }
    const std::string& getCurrentString() const { return _currentString; }
    void setCurrentString(const std::string& text) { _currentString = text; }

private:
    // Parses the document's text; `imageDir` is where image names start
    // ("" or ending in "/").
    bool parseText(const char* text, size_t length, const std::string& imageDir);

    int _orientation = TMXOrientationOrtho;
    TileStagger _stagger;
    Size _mapSize;
    Size _tileSize;
    Vector<TMXLayerInfo*> _layers;
    Vector<TMXTilesetInfo*> _tilesets;
    Vector<TMXObjectGroup*> _objectGroups;
    ValueMap _properties;
    ValueMapIntKey _tileProperties;
    std::string _TMXFileName;
    std::string _resources;

    int _parentElement = 0;
    int _parentGID = 0;
    int _layerAttribs = 0;
    bool _storingCharacters = false;
    std::string _currentString;
};

}  // namespace veng

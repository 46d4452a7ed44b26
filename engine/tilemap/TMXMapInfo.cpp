/*
 * Turns TMX XML, from a file or a string, into the map description: sizes, orientation,
 * properties, tilesets, layers and object groups. Both entry points end in parseText, which checks
 * the root element and then hands its children to one reader per kind, in document order. The
 * readers fill a local ParsedMap and report failure by returning false, which ends the whole
 * parse. Only after the last child has been read are the results moved into the members, so a
 * failed parse leaves an earlier description standing. Object groups need the map's size and tile
 * size, so those are read before any child.
 */
#include "engine/tilemap/TMXMapInfo.h"

#include <tinyxml2.h>

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/base/CheckedNarrowing.h"
#include "engine/base/Data.h"
#include "engine/platform/FileUtils.h"
#include "engine/tilemap/TileDataDecoding.h"

namespace veng {

namespace {

using tinyxml2::XMLElement;

// The most tiles one layer may hold: its ids are indexed with an int.
constexpr std::uint64_t kMaxTiles = INT32_MAX;

// Element names are compared byte for byte, so case matters.
bool named(const XMLElement* e, const char* name) { return std::strcmp(e->Name(), name) == 0; }

// A whole decimal number in [0, max], nothing else around it.
bool parseCount(const char* text, long long max, long long* out) {
    // strtoll would skip leading blanks and take a sign, so the first character must already be a
    // digit: "-1", " 5" and an empty string all stop here.
    if (!text || *text < '0' || *text > '9') return false;
    // strtoll sets errno on overflow but never clears it, so an earlier error would otherwise look
    // like one from this call.
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(text, &end, 10);
    // "12px" leaves end at the p and is refused. On refusal the output keeps its old value, which
    // lets callers preload a default.
    if (errno != 0 || *end != '\0' || v > max) return false;
    *out = v;
    return true;
}

// A finite decimal number, nothing else around it.
bool parseReal(const char* text, double* out) {
    // An empty string is refused up front, because strtod would convert nothing and still leave
    // end at the terminator, passing it off as 0.
    if (!text || !*text) return false;
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    // strtod also accepts words such as "inf" and "nan", which the finite check turns away.
    if (errno == ERANGE || *end != '\0' || !std::isfinite(v)) return false;
    *out = v;
    return true;
}

// A non-negative int attribute; a missing one gives `fallback`.
bool countAttribute(const XMLElement* e, const char* name, int fallback, int* out) {
    // Only a missing attribute gets the fallback. One that is present but malformed or negative
    // fails the read, unlike realAttribute, which falls back in both cases.
    const char* text = e->Attribute(name);
    if (!text) {
        *out = fallback;
        return true;
    }
    long long v = 0;
    if (!parseCount(text, INT32_MAX, &v)) return false;
    *out = static_cast<int>(v);
    return true;
}

// A required width and height whose tile count fits a layer.
bool gridAttributes(const XMLElement* e, const char* widthName, const char* heightName, int* width,
                    int* height) {
    // Presence is tested separately because countAttribute would quietly turn a missing size into
    // 0. A size written as 0 is accepted and gives an empty grid.
    if (!e->Attribute(widthName) || !e->Attribute(heightName)) return false;
    if (!countAttribute(e, widthName, 0, width) || !countAttribute(e, heightName, 0, height)) return false;
    // Multiplying as 64-bit numbers keeps the product exact for any two ints. A grid of 65536 by
    // 32768 makes 2147483648 tiles, one more than allowed, and is refused.
    return static_cast<std::uint64_t>(*width) * static_cast<std::uint64_t>(*height) <= kMaxTiles;
}

// A number attribute; missing or unreadable gives `fallback`.
float realAttribute(const XMLElement* e, const char* name, float fallback) {
    double v = 0;
    return parseReal(e->Attribute(name), &v) ? saturated<float>(v) : fallback;
}

// A property's value by its declared type; a value that does not read as
// its type stays text, so nothing the file says is lost.
Value propertyValue(const char* type, const char* text) {
    // A null text, from a property with neither a value nor content, becomes an empty string, so
    // the conversions below have something to point at.
    const std::string textValue = text ? text : "";
    if (type && std::strcmp(type, "int") == 0) {
        errno = 0;
        char* end = nullptr;
        const long v = std::strtol(textValue.c_str(), &end, 10);
        // The empty check is needed because strtol leaves end at the terminator for "" and would
        // yield 0. The range check matters where long is wider than int: 3000000000 then stays
        // text.
        if (!textValue.empty() && errno == 0 && *end == '\0' && fitsIn<int>(v))
            return Value(static_cast<int>(v));
    } else if (type && std::strcmp(type, "float") == 0) {
        double v = 0;
        if (parseReal(textValue.c_str(), &v)) return Value(v);
    } else if (type && std::strcmp(type, "bool") == 0) {
        // Only these two exact words become a bool; "1" or "True" falls through and stays text.
        if (textValue == "true") return Value(true);
        if (textValue == "false") return Value(false);
    }
    return Value(textValue);
}

// The <properties> of an element, by name; the value is the attribute, or
// the element's text for multi-line values.
ValueMap readProperties(const XMLElement* owner) {
    // Returns an empty map when there is no list. A property without a name is skipped, and when a
    // name occurs twice the later one wins.
    ValueMap properties;
    const XMLElement* list = owner->FirstChildElement("properties");
    if (!list) return properties;
    for (const XMLElement* p = list->FirstChildElement("property"); p;
         p = p->NextSiblingElement("property")) {
        const char* name = p->Attribute("name");
        if (!name) continue;
        const char* text = p->Attribute("value");
        if (!text) text = p->GetText();
        properties[name] = propertyValue(p->Attribute("type"), text);
    }
    return properties;
}

// A missing orientation counts as orthogonal, but an unknown one fails the whole parse, since
// tiles could not be placed by it.
bool readOrientation(const XMLElement* map, int* orientation) {
    const char* name = map->Attribute("orientation");
    if (!name || std::strcmp(name, "orthogonal") == 0)
        *orientation = TMXOrientationOrtho;
    else if (std::strcmp(name, "hexagonal") == 0)
        *orientation = TMXOrientationHex;
    else if (std::strcmp(name, "isometric") == 0)
        *orientation = TMXOrientationIso;
    else if (std::strcmp(name, "staggered") == 0)
        *orientation = TMXOrientationStaggered;
    else
        return false;
    return true;
}

// How a staggered or hexagonal map shifts its tiles. Only those maps carry
// the attributes; a value the reader does not know keeps the default, so a
// map that loaded without them loads as before.
TileStagger readStagger(const XMLElement* map) {
    // Starts from the defaults of TileStagger and changes a field only when its attribute is
    // understood. A malformed side length is ignored here rather than failing the map.
    TileStagger stagger;
    const char* axis = map->Attribute("staggeraxis");
    if (axis && std::strcmp(axis, "x") == 0) stagger.axis = TMXStaggerAxisX;
    const char* index = map->Attribute("staggerindex");
    if (index && std::strcmp(index, "even") == 0) stagger.index = TMXStaggerIndexEven;
    long long side = 0;
    if (parseCount(map->Attribute("hexsidelength"), INT32_MAX, &side))
        stagger.hexSideLength = static_cast<int>(side);
    return stagger;
}

// What one parse produces, committed to the description only when the
// whole document has read.
struct ParsedMap {
    // Filled by the readers below. The map's orientation, stagger, sizes and properties go in
    // first, then each child element adds its own record.
    int orientation = TMXOrientationOrtho;
    TileStagger stagger;
    Size mapSize;
    Size tileSize;
    ValueMap properties;
    ValueMapIntKey tileProperties;
    Vector<TMXTilesetInfo*> tilesets;
    Vector<TMXLayerInfo*> layers;
    Vector<TMXObjectGroup*> objectGroups;
};

// Makes a record that is already autoreleased, so a reader can return false halfway without
// deleting it. Null when memory runs out, which each reader checks before use.
template <class T>
T* newRecord() {
    T* record = new (std::nothrow) T();
    if (record) record->autorelease();
    return record;
}

// Adds one tileset, and the properties of its tiles, to the parse. The tile properties go in
// before the tileset itself, which does no harm on failure because the whole ParsedMap is then
// dropped.
bool readTileset(const XMLElement* e, const std::string& imageDir, ParsedMap* map) {
    // A tileset kept in a file of its own is not read here: refusing it
    // keeps a map from loading with tiles that point nowhere.
    if (e->Attribute("source")) return false;
    auto* tileset = newRecord<TMXTilesetInfo>();
    if (!tileset) return false;
    long long firstGid = 1;
    // Parsed directly rather than through countAttribute, because ids are unsigned 32-bit and may
    // pass the int range. A missing firstgid leaves the preset 1.
    if (e->Attribute("firstgid") && !parseCount(e->Attribute("firstgid"), UINT32_MAX, &firstGid))
        return false;
    int tileWidth = 0, tileHeight = 0;
    if (!countAttribute(e, "tilewidth", 0, &tileWidth) || !countAttribute(e, "tileheight", 0, &tileHeight) ||
        !countAttribute(e, "spacing", 0, &tileset->_spacing) ||
        !countAttribute(e, "margin", 0, &tileset->_margin))
        return false;
    tileset->_firstGid = static_cast<std::uint32_t>(firstGid);
    tileset->_name = e->Attribute("name") ? e->Attribute("name") : "";
    tileset->_tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
    if (const XMLElement* image = e->FirstChildElement("image")) {
        const char* source = image->Attribute("source");
        // A path starting with a slash is kept; any other is joined to the directory, so
        // "tiles.png" under "maps/" becomes "maps/tiles.png". Without a source the tileset keeps
        // an empty image path.
        if (source && *source) tileset->_sourceImage = source[0] == '/' ? source : imageDir + source;
        int width = 0, height = 0;
        if (!countAttribute(image, "width", 0, &width) || !countAttribute(image, "height", 0, &height))
            return false;
        tileset->_imageSize = Size(static_cast<float>(width), static_cast<float>(height));
    }
    for (const XMLElement* tile = e->FirstChildElement("tile"); tile;
         tile = tile->NextSiblingElement("tile")) {
        long long id = 0;
        // Ids in the file count from 0 within the tileset, while the map's table is keyed by
        // global id: firstgid 101 and id 4 give key 105. The sum is made in 64 bits and must fit
        // the table's int key.
        if (!parseCount(tile->Attribute("id"), INT32_MAX, &id) || firstGid + id > INT32_MAX) return false;
        if (tile->FirstChildElement("properties"))
            map->tileProperties[static_cast<int>(firstGid + id)] = Value(readProperties(tile));
    }
    map->tilesets.pushBack(tileset);
    return true;
}

// The ids of a layer's <data>, exactly `count` of them.
bool readTileData(const XMLElement* data, std::size_t count, std::vector<std::uint32_t>* tiles) {
    // Three encodings are understood: none (child elements), csv and base64. Compression is
    // accepted only together with base64, and an unknown encoding or compression fails the layer.
    const char* encoding = data->Attribute("encoding");
    const char* compression = data->Attribute("compression");
    const char* text = data->GetText();
    // An element without text gives a null pointer and a length of 0, which are passed on together
    // to the decoders.
    const std::size_t length = text ? std::strlen(text) : 0;
    if (!encoding) {
        // Plain XML: one <tile gid="..."/> per tile.
        if (compression) return false;
        tiles->clear();
        for (const XMLElement* t = data->FirstChildElement("tile"); t; t = t->NextSiblingElement("tile")) {
            long long gid = 0;
            if (t->Attribute("gid") && !parseCount(t->Attribute("gid"), UINT32_MAX, &gid)) return false;
            // Tested before the push, so a list with too many tiles stops at the first extra one
            // instead of growing the vector further.
            if (tiles->size() == count) return false;
            tiles->push_back(static_cast<std::uint32_t>(gid));
        }
    } else if (std::strcmp(encoding, "csv") == 0) {
        if (compression || !tmx::parseCsvTiles(text, length, tiles)) return false;
    } else if (std::strcmp(encoding, "base64") == 0) {
        std::vector<unsigned char> bytes;
        if (!tmx::decodeBase64(text, length, &bytes)) return false;
        if (compression) {
            const bool gzip = std::strcmp(compression, "gzip") == 0;
            if (!gzip && std::strcmp(compression, "zlib") != 0) return false;
            std::vector<unsigned char> inflated;
            // Each id takes four bytes, so the unpacked size is known beforehand: a 10 by 10 layer
            // must inflate to 400 bytes.
            if (!tmx::inflateExactly(bytes, gzip, count * 4, &inflated)) return false;
            bytes.swap(inflated);
        }
        if (!tmx::tilesFromBytes(bytes, tiles)) return false;
    } else {
        return false;
    }
    // Catches data that decoded well but has the wrong number of ids, such as a tile list that
    // ended early. The rest of the layer code can then index by width and height.
    return tiles->size() == count;
}

// Reads one layer into a record and adds it only when its grid is whole. Layers keep document
// order, which the map node later uses as their drawing order.
bool readLayer(const XMLElement* e, ParsedMap* map) {
    auto* layer = newRecord<TMXLayerInfo>();
    if (!layer) return false;
    int width = 0, height = 0;
    if (!gridAttributes(e, "width", "height", &width, &height)) return false;
    layer->_name = e->Attribute("name") ? e->Attribute("name") : "";
    layer->_layerSize = Size(static_cast<float>(width), static_cast<float>(height));
    const char* visible = e->Attribute("visible");
    // Only the exact text "0" hides a layer; a missing attribute or any other value leaves it
    // visible.
    layer->_visible = !visible || std::strcmp(visible, "0") != 0;
    const float opacity = realAttribute(e, "opacity", 1.0f);
    // The opacity is clamped to 0 through 1 before scaling so that the result fits a byte. For
    // example 0.5 gives 127.5, which rounds to 128, and 3 gives 255.
    layer->_opacity =
        static_cast<unsigned char>(std::lround(255.0f * std::fmin(std::fmax(opacity, 0.0f), 1.0f)));
    layer->_offset = Vec2(realAttribute(e, "offsetx", 0.0f), realAttribute(e, "offsety", 0.0f));
    layer->setProperties(readProperties(e));
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    const XMLElement* data = e->FirstChildElement("data");
    // A layer without data is accepted only when its grid has no tiles.
    if (data ? !readTileData(data, count, &layer->_tiles) : count != 0) return false;
    map->layers.pushBack(layer);
    return true;
}

// The attributes that hold numbers; every other one stays text.
bool isNumericObjectAttribute(const char* name) {
    static const char* const kNumeric[] = {"id", "gid", "x", "y", "width", "height", "rotation"};
    for (const char* n : kNumeric)
        if (std::strcmp(n, name) == 0) return true;
    return false;
}

// The file measures an object's y down from the map's top edge to the
// object's top; the engine measures up from the bottom edge to the object's
// bottom, the map's height being its height in tiles times the tile height
// (the map node's own height, whatever the orientation). An object without
// a height has none; a y that is no number stays as written.
void turnToUpwardY(ValueMap* fields, const ParsedMap& map) {
    // With 10 rows of 32 the map is 320 high, so an object at y 64 with height 32 ends up at 320 -
    // 64 - 32 = 224. Fields count as numbers only when stored as DOUBLE, which is how the object
    // reader stores those it could parse.
    const auto y = fields->find("y");
    if (y == fields->end() || y->second.getType() != Value::Type::DOUBLE) return;
    const auto height = fields->find("height");
    const double objectHeight = height != fields->end() && height->second.getType() == Value::Type::DOUBLE
                                    ? height->second.asDouble()
                                    : 0.0;
    const double mapHeight =
        static_cast<double>(map.mapSize.height) * static_cast<double>(map.tileSize.height);
    y->second = Value(mapHeight - y->second.asDouble() - objectHeight);
}

// Each object becomes a map of its attributes and custom properties together. The group's own
// offset is kept as the file gives it, without the turn that the objects' y goes through.
bool readObjectGroup(const XMLElement* e, ParsedMap* map) {
    auto* group = newRecord<TMXObjectGroup>();
    if (!group) return false;
    group->setGroupName(e->Attribute("name") ? e->Attribute("name") : "");
    group->setPositionOffset(Vec2(realAttribute(e, "offsetx", 0.0f), realAttribute(e, "offsety", 0.0f)));
    group->setProperties(readProperties(e));
    ValueVector objects;
    for (const XMLElement* o = e->FirstChildElement("object"); o; o = o->NextSiblingElement("object")) {
        ValueMap fields;
        for (const tinyxml2::XMLAttribute* a = o->FirstAttribute(); a; a = a->Next()) {
            double number = 0;
            // A numeric attribute that does not parse is kept as text, so one bad number does not
            // fail the map.
            if (isNumericObjectAttribute(a->Name()) && parseReal(a->Value(), &number))
                fields[a->Name()] = Value(number);
            else
                fields[a->Name()] = Value(a->Value());
        }
        // Must run before the custom properties are merged: a property called "y" or "height"
        // would otherwise enter the calculation.
        turnToUpwardY(&fields, *map);
        // Properties overwrite attributes of the same name, so scripts see the custom value.
        for (auto& property : readProperties(o)) fields[property.first] = std::move(property.second);
        objects.push_back(Value(std::move(fields)));
    }
    group->setObjects(objects);
    map->objectGroups.pushBack(group);
    return true;
}

// Keeps the trailing slash so a file name can be appended directly: "maps/a.tmx" gives "maps/",
// and a bare "a.tmx" gives an empty string.
std::string directoryOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

TMXMapInfo* TMXMapInfo::create(const std::string& tmxFile) {
    return autoreleasedIfInitialised(new (std::nothrow) TMXMapInfo(),
                                     [&](TMXMapInfo* info) { return info->initWithTMXFile(tmxFile); });
}

TMXMapInfo* TMXMapInfo::createWithXML(const std::string& tmxString, const std::string& resourcePath) {
    return autoreleasedIfInitialised(new (std::nothrow) TMXMapInfo(), [&](TMXMapInfo* info) {
        return info->initWithXML(tmxString, resourcePath);
    });
}

bool TMXMapInfo::initWithTMXFile(const std::string& tmxFile) { return parseXMLFile(tmxFile); }

// The resource path has to be set before parsing, since parseXMLString takes the image directory
// from it. A failed parse puts the old path back, so the object stays as it was.
bool TMXMapInfo::initWithXML(const std::string& tmxString, const std::string& resourcePath) {
    const std::string previous = _resources;
    _resources = resourcePath;
    if (parseXMLString(tmxString)) return true;
    _resources = previous;
    return false;
}

// Image paths are resolved against the directory of the file that was found, not of the name that
// was asked for. The file name and resource path change only after the parse succeeds.
bool TMXMapInfo::parseXMLFile(const std::string& xmlFilename) {
    FileUtils* files = FileUtils::getInstance();
    const std::string fullPath = files->fullPathForFilename(xmlFilename);
    if (fullPath.empty()) return false;
    const Data data = files->getDataFromFile(fullPath);
    if (data.isNull()) return false;
    if (!parseText(reinterpret_cast<const char*>(data.getBytes()), static_cast<size_t>(data.getSize()),
                   directoryOf(fullPath)))
        return false;
    _TMXFileName = fullPath;
    _resources = directoryOf(fullPath);
    return true;
}

bool TMXMapInfo::parseXMLString(const std::string& xmlString) {
    std::string imageDir = _resources;
    // Adds the slash that joining needs, so "maps" and "maps/" work alike. An empty path stays
    // empty, because a lone slash would make the image paths absolute.
    if (!imageDir.empty() && imageDir.back() != '/') imageDir += '/';
    return parseText(xmlString.data(), xmlString.size(), imageDir);
}

bool TMXMapInfo::parseText(const char* text, size_t length, const std::string& imageDir) {
    // The document owns every element and attribute string the readers point into, so it must
    // outlive them. What they keep is copied into records before it goes.
    tinyxml2::XMLDocument doc;
    if (!text || length == 0 || doc.Parse(text, length) != tinyxml2::XML_SUCCESS) return false;
    const XMLElement* map = doc.RootElement();
    if (!map || !named(map, "map")) return false;
    ParsedMap parsed;
    int width = 0, height = 0, tileWidth = 0, tileHeight = 0;
    if (!readOrientation(map, &parsed.orientation) ||
        !gridAttributes(map, "width", "height", &width, &height) ||
        !countAttribute(map, "tilewidth", 0, &tileWidth) ||
        !countAttribute(map, "tileheight", 0, &tileHeight))
        return false;
    // The orientation has to be known by now. Other maps keep the default stagger even if they
    // carry these attributes.
    if (parsed.orientation == TMXOrientationStaggered || parsed.orientation == TMXOrientationHex)
        parsed.stagger = readStagger(map);
    // Set before the children are read, because turnToUpwardY works out the map's height from
    // these two sizes.
    parsed.mapSize = Size(static_cast<float>(width), static_cast<float>(height));
    parsed.tileSize = Size(static_cast<float>(tileWidth), static_cast<float>(tileHeight));
    parsed.properties = readProperties(map);
    for (const XMLElement* e = map->FirstChildElement(); e; e = e->NextSiblingElement()) {
        // Stays true for elements of other kinds, so those are skipped and do not stop the map
        // from loading.
        bool ok = true;
        if (named(e, "tileset"))
            ok = readTileset(e, imageDir, &parsed);
        else if (named(e, "layer"))
            ok = readLayer(e, &parsed);
        else if (named(e, "objectgroup"))
            ok = readObjectGroup(e, &parsed);
        if (!ok) return false;
    }
    // No check follows from here on, so the members change together or not at all. The collections
    // replace those of an earlier parse instead of adding to them.
    _orientation = parsed.orientation;
    _stagger = parsed.stagger;
    _mapSize = parsed.mapSize;
    _tileSize = parsed.tileSize;
    _properties = std::move(parsed.properties);
    _tileProperties = std::move(parsed.tileProperties);
    _tilesets = parsed.tilesets;
    _layers = parsed.layers;
    _objectGroups = parsed.objectGroups;
    return true;
}

}  // namespace veng

// Tile maps from Lua: TMX maps written by the test into a temporary work
// directory (CSV, base64, zlib and gzip layers), their layers, records and
// object groups, the atlas tile map, and the map reader's refusal of
// malformed files.
#include <gtest/gtest.h>

#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "bindings/auto/core/tile_maps.h"
#include "engine/platform/FileUtils.h"
#include "engine/testing/CallRecorder.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXMapInfo.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/tilemap/TileMapAtlas.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

using bindings_test::kFixtures;

// Binary mode keeps the bytes as they are on disk, which matters because SetUp copies a PNG
// through this function. A file that cannot be opened gives an empty string rather than an error,
// so a wrong fixture path would show up later, as a map whose image does not load.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Standard base64 with padding: three bytes become a 24-bit number that is cut into four 6-bit
// digits. The bytes 1, 0, 0 give v = 65536 and the digit values 0, 16, 0, 0, which is "AQAA". An
// empty string gives an empty string.
std::string base64(const std::string& bytes) {
    static const char* kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // The test is written as i + 2 < size, not i < size - 2, because size is unsigned and would
    // wrap around for inputs of fewer than two bytes. After the loop i stands at the first byte
    // that did not fill a group, and the two branches below rely on that.
    for (; i + 2 < bytes.size(); i += 3) {
        // The cast to unsigned char comes before the shift. A plain char above 127 may be
        // negative, and its sign bits would then spill over the other two bytes.
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kDigits[(v >> s) & 63];
    }
    // One byte is left over: its 8 bits fill one digit and a quarter of the next, and two signs
    // pad the group. A last byte of 1 gives digits 0 and 16, so "AQ==". When the length is a
    // multiple of three, neither branch runs and no padding is added.
    if (i + 1 == bytes.size()) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += std::string{kDigits[v >> 18], kDigits[(v >> 12) & 63], '=', '='};
    } else if (i + 2 == bytes.size()) {
        // Two bytes are left over: 16 bits fill two digits and part of a third, and one sign pads
        // the group. The bytes 1, 2 give v = 66048 and digits 0, 16, 8, so "AQI=".
        const unsigned v =
            static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += std::string{kDigits[v >> 18], kDigits[(v >> 12) & 63], kDigits[(v >> 6) & 63], '='};
    }
    return out;
}

// Packs a tile list into the binary form of a TMX layer, four bytes a tile with the lowest byte
// first, whatever the byte order of the host. The id 2 with both flip bits, 0xC0000002, becomes 02
// 00 00 C0. A layer of n cells therefore has to come to exactly 4n bytes.
std::string littleEndian(const std::vector<std::uint32_t>& tiles) {
    std::string bytes;
    for (std::uint32_t t : tiles)
        for (int s = 0; s < 32; s += 8) bytes += static_cast<char>((t >> s) & 0xFF);
    return bytes;
}

// A zlib or gzip stream of the bytes, as a map editor writes it.
std::string compressed(const std::string& bytes, bool gzip) {
    // The braces zero the whole structure, which leaves the allocator hooks null so that zlib uses
    // its own allocation. deflateInit2 reads those fields, so they must be set before the call.
    z_stream z{};
    // The window size picks the wrapper: 15 asks for a zlib header and trailer, and adding 16 to
    // make 31 asks for gzip ones. The checks here are EXPECT rather than ASSERT because an ASSERT
    // returns without a value, which does not compile in a function that returns a string.
    EXPECT_EQ(Z_OK, deflateInit2(&z, Z_BEST_COMPRESSION, Z_DEFLATED, gzip ? 31 : 15, 8, Z_DEFAULT_STRATEGY));
    // deflateBound is asked after deflateInit2, so its answer covers the wrapper chosen there.
    // With that much room a single deflate call with Z_FINISH can complete the stream, which is
    // why there is no loop around it.
    std::string out(deflateBound(&z, bytes.size()), '\0');
    // next_in may be declared without const, depending on how zlib is built, hence the const_cast.
    // deflate does not write to its input.
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
    z.avail_in = static_cast<uInt>(bytes.size());
    z.next_out = reinterpret_cast<Bytef*>(&out[0]);
    z.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
    // The bound is usually larger than the stream. Without this cut the zero bytes left at the end
    // would follow the stream into the layer, and the reader refuses a zlib stream with bytes
    // after its end.
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// `size` is attribute text pasted in as it stands, not a pair of numbers, so a case can leave the
// height out or give a width such as "4x". `data` is a whole <data> element or nothing. No
// escaping is done, so callers must pass text that is already valid inside XML.
std::string layer(const std::string& name, const std::string& size, const std::string& data) {
    return "<layer name=\"" + name + "\" " + size + ">" + data + "</layer>";
}

std::string csvData(const std::string& text) { return "<data encoding=\"csv\">" + text + "</data>"; }

// The payload must already be packed, and compressed if need be: `compression` only names a method
// in the attribute, so the tests can label a stream with a name that does not match it. A null
// pointer leaves the attribute out. The line breaks and spaces around the digits make the reader
// skip white space in every layer built here.
std::string base64Data(const std::string& payload, const char* compression) {
    std::string open = "<data encoding=\"base64\"";
    if (compression) open += std::string(" compression=\"") + compression + "\"";
    return open + ">\n   " + base64(payload) + "\n  </data>";
}

// The "top" layer: a few tiles, one with both flip bits.
const std::vector<std::uint32_t> kTopTiles = {0, 0, 0, 3, 0, 0, 0, 0, 0x80000000u | 0x40000000u | 2, 0, 0, 0};

// A 4 × 3 orthogonal map of 8 × 8 tiles: one tileset (the 32 × 16 image,
// so 4 tiles a row) with properties on tile id 5, a CSV layer, a base64
// zlib layer and one object group. `layers` replaces the two layers.
std::string mapText(const std::string& layers = "") {
    // An empty `layers` means the two default layers, so a map without any layer cannot be asked
    // for this way. Tile ids inside a tileset count from 0 and map ids from firstgid, so <tile
    // id="4"> describes map id 1 + 4 = 5. Many expected values in the tests come from the ground
    // rows 1,2,3,4 then 5,0,6,7 then 0,8,1,2, where 0 is an empty cell; position (1, 1) is the 0
    // in the second row.
    return R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="4" height="3" tilewidth="8" tileheight="8">
 <properties>
  <property name="title" value="Hall of tiles"/>
  <property name="level" type="int" value="3"/>
  <property name="scale" type="float" value="1.5"/>
  <property name="dark" type="bool" value="true"/>
 </properties>
 <tileset firstgid="1" name="tiles" tilewidth="8" tileheight="8">
  <image source="tiles.png" width="32" height="16"/>
  <tile id="4"><properties><property name="solid" type="bool" value="true"/></properties></tile>
 </tileset>
)" +
           (layers.empty()
                ? layer("ground", "width=\"4\" height=\"3\"", csvData("\n1,2,3,4,\n5,0,6,7,\n0,8,1,2\n")) +
                      layer("top", "width=\"4\" height=\"3\"",
                            base64Data(compressed(littleEndian(kTopTiles), false), "zlib"))
                : layers) +
           R"(
 <objectgroup name="objs" offsetx="2" offsety="3">
  <properties><property name="kind" value="doors"/></properties>
  <object id="1" name="door" type="exit" x="16" y="8" width="8" height="8">
   <properties><property name="to" value="hall2"/></properties>
  </object>
  <object id="2" name="chest" x="0" y="0"/>
 </objectgroup>
</map>
)";
}

// Each case runs with a fresh temporary work directory holding the map,
// its tileset image, and map variants the reader must refuse.
class TileMapBindingsTest : public bindings_test::LuaCallTest {
protected:
    // The prelude is Lua code for the base class. The default argument makes this the default
    // constructor that TEST_F needs, while a derived fixture can still pass a prelude of its own.
    explicit TileMapBindingsTest(const char* prelude = "") : LuaCallTest(prelude) {}

    // The directory and its files come first and the base set-up last, because the prelude of the
    // derived fixture opens map.tmx and must find it in place. Maps are named by bare file names
    // in the Lua code, so they are looked up through the work directory set here.
    void SetUp() override {
        test_support::useWorkDirectory(work.path());
        work.write("tiles.png", readFile(std::string(kFixtures) + "a.png"));
        const std::string text = mapText();
        work.write("map.tmx", text);
        // Half of the text ends long before </map>, so the document is not well formed.
        work.write("truncated.tmx", text.substr(0, text.size() / 2));
        // Well-formed XML with three ids for a layer of 4 × 3 = 12 cells: the document parses, and
        // it is the tile count that makes the map fail.
        work.write("short_layer.tmx", mapText(layer("ground", "width=\"4\" height=\"3\"", csvData("1,2,3"))));
        // The payload is a proper zlib stream of twelve tiles, so the compression name is the one
        // thing the reader can object to.
        work.write("zstd_layer.tmx",
                   mapText(layer("ground", "width=\"4\" height=\"3\"",
                                 base64Data(compressed(littleEndian(kTopTiles), false), "zstd"))));
        // Unlike the three variants above, this map is valid and must load. Its layer is called
        // "ground" but holds the tiles of kTopTiles, so (3, 0) has tile 3 and (0, 0) is empty.
        work.write("gzip_layer.tmx",
                   mapText(layer("ground", "width=\"4\" height=\"3\"",
                                 base64Data(compressed(littleEndian(kTopTiles), true), "gzip"))));
        LuaCallTest::SetUp();
    }

    // googletest builds a new fixture object for each test, so a file that one test writes or
    // rewrites, such as placed.tmx, does not reach the next test.
    test_support::TempDir work;
};

TEST_F(TileMapBindingsTest, SevenClassesRegisterAfterTheirBasesInBothMaps) {
    // The map, the layer and the map description are left out of this list and checked one by one
    // below: two of them lose their short names to another module, and the third has no base to
    // name.
    bindings_test::expectRegistered(L, {
                                           {typeid(veng::TMXLayerInfo), "TMXLayerInfo", "Ref"},
                                           {typeid(veng::TMXTilesetInfo), "TMXTilesetInfo", "Ref"},
                                           {typeid(veng::TMXObjectGroup), "TMXObjectGroup", "Ref"},
                                           {typeid(veng::TileMapAtlas), "TileMapAtlas", "AtlasNode"},
                                       });
    // The experimental module, registered later, takes over the short names
    // of the map and the layer; their run-time type names stay the core's.
    EXPECT_EQ("cc.TMXTiledMap", luaTypeByRttiName(L)[typeid(veng::TMXTiledMap).name()]);
    EXPECT_EQ("cc.TMXLayer", luaTypeByRttiName(L)[typeid(veng::TMXLayer).name()]);
    // tolua keeps a table in the registry that maps a class's metatable to the names of its
    // ancestors. Looking it up by the full type name reaches the core classes, where
    // cc.TMXTiledMap by its short name would not. As in the other tests, run gives the results of
    // the chunk as one string joined by commas.
    EXPECT_EQ("true, true",
              run("local r = debug.getregistry() return r.tolua_super[r['cc.TMXTiledMap']]['cc.Node'], "
                  "r.tolua_super[r['cc.TMXLayer']]['cc.SpriteBatchNode']"));
    // The map description is reference counted but declared without a base.
    EXPECT_EQ("cc.TMXMapInfo", luaTypeByRttiName(L)[typeid(veng::TMXMapInfo).name()]);
    EXPECT_EQ("cc.TMXMapInfo", luaTypeByClassName(L)["TMXMapInfo"]);
    // The `or {}` covers a class that has no ancestor table at all, so the lookup gives nil
    // instead of raising an error. The other three values show that the reference counting methods
    // cannot be reached from Lua.
    EXPECT_EQ("nil, nil, nil, nil",
              run("local r = debug.getregistry() local mi = cc.TMXMapInfo:new() "
                  "return (r.tolua_super[r['cc.TMXMapInfo']] or {})['cc.Ref'], mi.retain, mi.release, "
                  "mi.getReferenceCount"));
    // Each class table holds exactly its own methods.
    EXPECT_EQ("19, 24, 35, 3, 2, 11, 6",
              run("local function own(t) local n = 0\n"
                  "  for k, v in pairs(t) do if type(v) == 'function' and not k:match('^[_.]') then n = n + "
                  "1 end end\n"
                  "  return n end\n"
                  "return own(cc.TMXTiledMap), own(cc.TMXLayer), own(cc.TMXMapInfo), own(cc.TMXLayerInfo), "
                  "own(cc.TMXTilesetInfo), own(cc.TMXObjectGroup), own(cc.TileMapAtlas)"));
}

TEST_F(TileMapBindingsTest, TiledMapCallTable) {
    // The same text that SetUp wrote to map.tmx goes to Lua as a global, so loading from a file
    // and loading from text can be compared on equal content.
    const std::string text = mapText();
    lua_pushlstring(L, text.data(), text.size());
    lua_setglobal(L, "mapText");
    lua_pushstring(L, work.path().c_str());
    lua_setglobal(L, "workDir");
    // Each row is a Lua chunk and its results joined by commas; err gives the message of a call
    // that raises an error. The child count of 2 is the two layers. In the init row a failed init
    // leaves both in place, and a successful one replaces them, so the count is 2 again and not 4.
    // In the last row the node passed among the object groups is dropped, which leaves one group.
    // A getObject call that finds nothing gives an empty table, hence next(...) being nil, while a
    // layer or group that is not found is nil itself.
    expectTable({
        {"local m = cc.TMXTiledMap:create('map.tmx') local s, t = m:getMapSize(), m:getTileSize() "
         "return tolua.type(m), s.width, s.height, t.width, t.height, m:getMapOrientation(), "
         "m:getChildrenCount()",
         "cc.TMXTiledMap, 4, 3, 8, 8, 0, 2"},
        // The same map from text, its images named from the directory given.
        {"local m = cc.TMXTiledMap:createWithXML(mapText, workDir) local s = m:getMapSize() "
         "local g = m:getLayer('ground') "
         "return tolua.type(m), s.width, s.height, tolua.type(g), g:getLayerSize().width, "
         "g:getTileAt({x = 0, y = 0}):getTexture() ~= nil",
         "cc.TMXTiledMap, 4, 3, cc.TMXLayer, 4, true"},
        {"local m = cc.TMXTiledMap:create('map.tmx') "
         "return tolua.type(m:getLayer('ground')), m:getLayer('top'):getLayerName(), m:getLayer('none')",
         "cc.TMXLayer, top, nil"},
        {"local g = cc.TMXTiledMap:create('map.tmx'):getObjectGroup('objs') local objs = g:getObjects() "
         "local d = g:getObject('door') "
         "return tolua.type(g), #objs, objs[1].name, objs[2].name, type(objs[1].x), d.type, d.to, d.width, "
         "next(g:getObject('nothing')), g:getPositionOffset().x, g:getPositionOffset().y",
         "cc.TMXObjectGroup, 2, door, chest, number, exit, hall2, 8, nil, 2, 3"},
        {"local m = cc.TMXTiledMap:create('map.tmx') local gs = m:getObjectGroups() "
         "return #gs, tolua.type(gs[1]), m:getObjectGroup('none')",
         "1, cc.TMXObjectGroup, nil"},
        // Properties by their type; one that is missing is nil, never the name.
        {"local m = cc.TMXTiledMap:create('map.tmx') "
         "return m:getProperty('title'), m:getProperty('level'), type(m:getProperty('level')), "
         "m:getProperty('scale'), m:getProperty('dark'), m:getProperty('none')",
         "Hall of tiles, 3, number, 1.5, true, nil"},
        {"local g = cc.TMXTiledMap:create('map.tmx'):getObjectGroup('objs') "
         "return g:getProperty('kind'), g:getProperty('none')",
         "doors, nil"},
        // Fresh tables: changing one changes nothing in the map.
        {"local m = cc.TMXTiledMap:create('map.tmx') local p = m:getProperties() p.title = 'x' "
         "local objs = m:getObjectGroup('objs'):getObjects() objs[1].name = 'y' "
         "return m:getProperties().title, m:getObjectGroup('objs'):getObjects()[1].name, "
         "rawequal(m:getProperties(), m:getProperties())",
         "Hall of tiles, door, false"},
        {"local m = cc.TMXTiledMap:create('gzip_layer.tmx') "
         "return m:getLayer('ground'):getTileAt({x = 3, y = 0}) ~= nil, m:getLayer('ground'):getTileAt({x = "
         "0, y = 0})",
         "true, nil"},
        // Maps that do not load give nil, and init answers false.
        {"return cc.TMXTiledMap:create('truncated.tmx'), cc.TMXTiledMap:create('short_layer.tmx'), "
         "cc.TMXTiledMap:create('zstd_layer.tmx'), cc.TMXTiledMap:create('missing.tmx'), "
         "cc.TMXTiledMap:createWithXML('<map', '')",
         "nil, nil, nil, nil, nil"},
        {"local m = cc.TMXTiledMap:create('map.tmx') "
         "return m:initWithTMXFile('short_layer.tmx'), m:getChildrenCount(), m:initWithXML(mapText, ''), "
         "m:getChildrenCount()",
         "false, 2, true, 2"},
        {"return err(cc.TMXTiledMap.create, cc.TMXTiledMap, {})",
         "invalid arguments in function 'lua_veng_TMXTiledMap_create'"},
        {"return err(cc.TMXTiledMap.create, cc.TMXTiledMap)",
         "cc.TMXTiledMap:create has wrong number of arguments: 0, was expecting 1\n "},
        {"return err(cc.TMXTiledMap.createWithXML, cc.TMXTiledMap, 'x')",
         "cc.TMXTiledMap:createWithXML has wrong number of arguments: 1, was expecting 2\n "},
        {"return err(cc.TMXTiledMap:create('map.tmx').getLayer, cc.TMXTiledMap:create('map.tmx'))",
         "cc.TMXTiledMap:getLayer has wrong number of arguments: 0, was expecting 1 \n"},
        // Accessors keep what they are given; the setters chain.
        {"local m = cc.TMXTiledMap:new() m:setMapSize({width = 2, height = 5}):setMapOrientation(2)"
         ":setProperties({a = 'b'}):setObjectGroups({cc.TMXObjectGroup:new(), cc.Node:create()}) "
         "return tolua.type(m), m:getMapSize().height, m:getMapOrientation(), m:getProperty('a'), "
         "#m:getObjectGroups(), m:getLayer('ground')",
         "cc.TMXTiledMap, 5, 2, b, 1, nil"},
    });
}

class TileLayerBindingsTest : public TileMapBindingsTest {
protected:
    // The prelude declares locals, which are visible only inside the chunk that declares them, so
    // it runs as part of every chunk. Each row thus starts from a newly loaded map, and a row that
    // removes tiles or empties the layer does not disturb the next one.
    TileLayerBindingsTest()
        : TileMapBindingsTest(
              "local map = cc.TMXTiledMap:create('map.tmx')\n"
              "local ground, top = map:getLayer('ground'), map:getLayer('top')\n") {}
};

TEST_F(TileLayerBindingsTest, LayerCallTable) {
    // The image has 4 tiles a row, so id g lies in column (g - 1) % 4 and row (g - 1) / 4: id 5 is
    // at (0, 8), id 6 at (8, 8) and id 8 at (24, 8). Positions count rows from the top but y from
    // the bottom, so row 1 of 3 is at (3 - 1 - 1) × 8 = 8. When no form of setTileGID fits the
    // argument types, the error is the count message even if the count is right, hence "2, was
    // expecting 2". A layer size set to 1 × 1 leaves the stored tiles alone, so (3, 2) is still
    // found.
    expectTable({
        {"local s, t = ground:getLayerSize(), ground:getMapTileSize() "
         "return s.width, s.height, t.width, t.height, ground:getLayerOrientation(), ground:getLayerName()",
         "4, 3, 8, 8, 0, ground"},
        // A sprite for a tile, made once and kept as the layer's child;
        // nil for an empty tile or a position outside the layer.
        {"local t = ground:getTileAt({x = 0, y = 0}) "
         "return tolua.type(t), rawequal(t, ground:getTileAt({x = 0, y = 0})), rawequal(t:getParent(), "
         "ground), "
         "ground:getTileAt({x = 1, y = 1}), ground:getTileAt({x = 4, y = 0}), ground:getTileAt({x = -1, y = "
         "0}), "
         "ground:getTileAt({x = 0, y = 3})",
         "cc.Sprite, true, true, nil, nil, nil, nil"},
        // The tile's rectangle in the tileset image and its place in the layer.
        {"local t = ground:getTileAt({x = 0, y = 1}) local r = t:getTextureRect() "
         "local q = top:getTileAt({x = 0, y = 2}) "
         "return r.x, r.y, r.width, r.height, t:getPositionX(), t:getPositionY(), "
         "q:isFlippedX(), q:isFlippedY(), q:getTextureRect().x",
         "0, 8, 8, 8, 0, 8, true, true, 8"},
        {"local p = ground:getPositionAt({x = 1, y = 0}) local q = ground:getPositionAt({x = 3, y = 2}) "
         "return p.x, p.y, q.x, q.y",
         "8, 16, 24, 0"},
        // Setting and removing tiles; positions outside change nothing.
        {"ground:setTileGID(5, {x = 1, y = 1}) local made = ground:getTileAt({x = 1, y = 1}) "
         "ground:removeTileAt({x = 1, y = 1}) ground:setTileGID(5, {x = 9, y = 9}) "
         "return tolua.type(made), made:getTextureRect().y, ground:getTileAt({x = 1, y = 1}), "
         "made:getParent(), rawequal(ground:removeTileAt({x = 9, y = 0}), ground)",
         "cc.Sprite, 8, nil, nil, true"},
        {"local t = ground:getTileAt({x = 2, y = 0}) ground:setTileGID(8, {x = 2, y = 0}) "
         "return t:getTextureRect().x, t:getTextureRect().y",
         "24, 8"},
        {"return rawequal(ground:setTileGID(5, {x = 1, y = 2}), ground), "
         "rawequal(ground:setTileGID(5, {x = 1, y = 2}, 0), ground)",
         "true, true"},
        {"return err(ground.setTileGID, ground, 5)",
         "cc.TMXLayer:setTileGID has wrong number of arguments: 1, was expecting 2 \n"},
        {"return err(ground.setTileGID, ground, 5, {x = 1, y = 2}, {})",
         "cc.TMXLayer:setTileGID has wrong number of arguments: 3, was expecting 2 \n"},
        {"return err(ground.setTileGID, ground, 'five', {x = 1, y = 2})",
         "cc.TMXLayer:setTileGID has wrong number of arguments: 2, was expecting 2 \n"},
        {"return err(ground.getTileAt, ground, 5)",
         "invalid arguments in function 'lua_veng_TMXLayer_getTileAt'"},
        // Records and the tileset.
        {"local ts = ground:getTileSet() local r = ts:getRectForGID(6) local f = ts:getRectForGID(6 + 2^31) "
         "return tolua.type(ts), r.x, r.y, r.width, r.height, f.x, f.y, rawequal(r, ts:getRectForGID(6))",
         "cc.TMXTilesetInfo, 8, 8, 8, 8, 8, 8, false"},
        {"return err(ground:getTileSet().getRectForGID, ground:getTileSet(), {})",
         "invalid arguments in function 'lua_veng_TMXTilesetInfo_getRectForGID'"},
        {"return err(cc.TMXLayer.create, cc.TMXLayer, cc.Node:create(), cc.TMXLayerInfo:new(), "
         "cc.TMXMapInfo:new())",
         "invalid arguments in function 'lua_veng_TMXLayer_create'"},
        {"local mi = cc.TMXMapInfo:create('map.tmx') local l = cc.TMXLayer:create(nil, mi:getLayers()[1], "
         "mi) "
         "return tolua.type(l), l:getLayerName(), l:getTileSet(), cc.TMXLayer:create(nil, nil, mi), "
         "cc.TMXLayer:new():initWithTilesetInfo(mi:getTilesets()[1], mi:getLayers()[2], mi)",
         "cc.TMXLayer, ground, nil, nil, true"},
        {"ground:setProperties({a = 1}):setLayerName('g2'):setLayerSize({width = 1, height = 1})"
         ":setMapTileSize({width = 4, height = 4}):setLayerOrientation(2):setTileSet(nil) "
         "local p = ground:getPositionAt({x = 1, y = 0}) "
         "return ground:getProperty('a'), ground:getProperty('b'), ground:getLayerName(), p.x, p.y, "
         "ground:getLayerOrientation(), ground:getTileSet(), ground:getTileAt({x = 3, y = 2}) ~= nil",
         "1, nil, g2, 2, -2, 2, nil, true"},
        {"ground:releaseMap() ground:setupTiles() "
         "return ground:getTileAt({x = 0, y = 0}), next(ground:getProperties())",
         "nil, nil"},
    });
}

// The binding reads the id and the flags by their own rules and reaches the
// engine function the argument count asks for.
TEST_F(TileLayerBindingsTest, SetTileGIDReachesTheEngineWithItsFlags) {
    // The id keeps its low 32 bits, so 2^32 + 7 arrives as 7. The flags go through a signed int: 3
    // × 2^30 is above its range and arrives as -2147483648, which has just the top bit set. To
    // pass both flip bits a script has to write the negative number with the same pattern, -2^30.
    // The two-argument form is recorded without any flags, which tells it apart from the form
    // given a flag of 0.
    const struct {
        const char* call;
        const char* recorded;
    } cases[] = {
        {"ground:setTileGID(5, {x = 1, y = 2})", "TMXLayer::setTileGID(5, {...})"},
        {"ground:setTileGID(5, {x = 1, y = 2}, 0)", "TMXLayer::setTileGID(5, {...}, 0)"},
        {"ground:setTileGID(5, {x = 1, y = 2}, 3 * 2^30)", "TMXLayer::setTileGID(5, {...}, -2147483648)"},
        {"ground:setTileGID(5, {x = 1, y = 2}, -2^30)", "TMXLayer::setTileGID(5, {...}, -1073741824)"},
        {"ground:setTileGID(2^32 + 7, {x = 1, y = 2})", "TMXLayer::setTileGID(7, {...})"},
    };
    for (const auto& c : cases) {
        // Clearing first means that last() cannot answer with a call left over from the previous
        // case.
        veng::CallRecorder::clear();
        // The prelude loads the map before the call under test, and the assignment after it makes
        // no engine call of its own, so setTileGID is the last one recorded. The chunk returns
        // nothing, so anything but an empty string here is an error message.
        EXPECT_EQ("", run(std::string(c.call) + " _G.groundLayer = ground")) << c.call;
        EXPECT_EQ(c.recorded, veng::CallRecorder::last()) << c.call;
    }
    // -2^30 carries the bits of 3 × 2^30: both flips on top of id 5.
    run("ground:setTileGID(5, {x = 1, y = 2}, -2^30) _G.groundLayer = ground");
    // The global is how the C++ side gets hold of the layer, since the prelude's `ground` is a
    // local that ends with its chunk. The assertion stops the test before a null pointer is used
    // below.
    auto* ground = global<veng::TMXLayer>("groundLayer");
    ASSERT_NE(nullptr, ground);
    // The engine hands back the id with the flag bits removed and writes those bits through this
    // pointer, so the two halves are compared separately.
    veng::TMXTileFlags_ flags{};
    EXPECT_EQ(5u, ground->getTileGIDAt(veng::Vec2(1, 2), &flags));
    // The enumeration may have a signed underlying type, so the value is brought to 32 unsigned
    // bits before it is compared with both flip bits, 0x80000000 + 0x40000000.
    EXPECT_EQ(0xC0000000u, static_cast<std::uint32_t>(flags));
    // Drops the reference that the global holds, so that the layer does not stay reachable from
    // Lua after the test is done with it.
    run("_G.groundLayer = nil");
}

TEST_F(TileMapBindingsTest, HandWrittenTileMethods) {
    const char* ground = "local m = cc.TMXTiledMap:create('map.tmx') local l = m:getLayer('ground') ";
    const char* top = "local m = cc.TMXTiledMap:create('map.tmx') local l = m:getLayer('top') ";
    // Joins a prefix and the code of a case into one chunk. The prefix declares locals, so it has
    // to be part of the same chunk, and a case that changes the tiles works on a map of its own.
    const auto with = [](const char* prefix, const char* code) { return std::string(prefix) + code; };
    // getTileGIDAt gives two values, the id and the flags, and the flags are 0 unless a second
    // argument asks for them; 3221225472 is 0xC0000000, both flip bits. Lua cuts a call to one
    // value unless it comes last in the list, so the setTiles row ends in "0, 0", the id and flags
    // of (0, 1), where tile 5 was before. The 'x' in that list counts as an empty tile. Arguments
    // of the wrong type give no value at all, not nil, which is what select('#', ...) shows.
    const std::string cases[][2] = {
        {with(ground, "return l:getTileGIDAt({x = 1, y = 0})"), "2, 0"},
        // The flags come back split off the id when asked for.
        {with(top, "return l:getTileGIDAt({x = 0, y = 2}, 0)"), "2, 3221225472"},
        {with(top, "return l:getTileGIDAt({x = 0, y = 2})"), "2, 0"},
        {with(ground, "return select('#', l:getTileGIDAt(5)), select('#', l:getTileGIDAt({}, 'x'))"), "0, 0"},
        {with(ground, "return err(l.getTileGIDAt, l)"),
         "cc.TMXLayer:getTileGIDAt has wrong number of arguments: 0, was expecting 1 \n"},
        // A short list is padded with empty tiles.
        {with(ground,
              "local r = l:setTiles({7, 'x', 8}) return rawequal(r, l), l:getTileGIDAt({x = 0, y = 0}), "
              "l:getTileGIDAt({x = 1, y = 0}), l:getTileGIDAt({x = 2, y = 0}), l:getTileGIDAt({x = 0, y = "
              "1})"),
         "true, 7, 0, 8, 0, 0"},
        {with(ground, "return err(l.setTiles, l, {})"), "Table's len equal 0"},
        {with(ground, "return err(l.setTiles, l, 'abc')"), "Table's len equal 0"},
        {with(ground,
              "return m:getPropertiesForGID(5).solid, m:getPropertiesForGID(1), "
              "select('#', m:getPropertiesForGID('x'))"),
         "true, nil, 0"},
    };
    for (const auto& c : cases) EXPECT_EQ(c[1], run(c[0])) << c[0];
}

TEST_F(TileMapBindingsTest, MapInfoAndRecordsCallTable) {
    // The file name is cut to its last 7 characters, the length of "map.tmx", so that a directory
    // in front does not matter. Text key '5' is firstgid 1 plus the tile's own id 4. Of the four
    // items given to setLayers, the node and the number are dropped, which leaves 2. A description
    // can be initialised again: the layer count goes from 0 to 1 with the second document. A
    // <map/> without a size is refused, while a map with a size and no layers loads.
    expectTable({
        {"local mi = cc.TMXMapInfo:create('map.tmx') local s = mi:getMapSize() "
         "return tolua.type(mi), s.width, s.height, mi:getTileSize().width, mi:getOrientation(), "
         "mi:getTMXFileName():sub(-7), #mi:getLayers(), tolua.type(mi:getLayers()[1]), #mi:getTilesets(), "
         "tolua.type(mi:getTilesets()[1]), #mi:getObjectGroups(), mi:getProperties().title",
         "cc.TMXMapInfo, 4, 3, 8, 0, map.tmx, 2, cc.TMXLayerInfo, 1, cc.TMXTilesetInfo, 1, Hall of tiles"},
        // Tile properties are keyed by the id written as text.
        {"local tp = cc.TMXMapInfo:create('map.tmx'):getTileProperties() "
         "return tp['5'].solid, tp[5]",
         "true, nil"},
        {"local mi = cc.TMXMapInfo:new() mi:setTileProperties({['7'] = {a = 1}}) "
         "local tp = mi:getTileProperties() return tp['7'].a, tp[7]",
         "1, nil"},
        {"return err(cc.TMXMapInfo:new().setTileProperties, cc.TMXMapInfo:new(), 5)",
         "invalid arguments in function 'lua_veng_TMXMapInfo_setTileProperties'"},
        {"local mi = cc.TMXMapInfo:new() return mi.retain, mi.release, mi.getReferenceCount",
         "nil, nil, nil"},
        // Object-vector setters skip items of other classes.
        {"local mi = cc.TMXMapInfo:new() "
         "mi:setLayers({cc.TMXLayerInfo:new(), cc.Node:create(), 5, cc.TMXLayerInfo:new()})"
         ":setTilesets({cc.TMXObjectGroup:new(), cc.TMXTilesetInfo:new()})"
         ":setObjectGroups({cc.TMXLayerInfo:new()}) "
         "return #mi:getLayers(), #mi:getTilesets(), #mi:getObjectGroups()",
         "2, 1, 0"},
        // A document that does not parse leaves the description as it was.
        {"local mi = cc.TMXMapInfo:create('map.tmx') "
         "return mi:parseXMLString('<map width=\"4\"'), mi:parseXMLFile('short_layer.tmx'), "
         "mi:parseXMLFile('missing.tmx'), mi:getMapSize().width, #mi:getLayers()",
         "false, false, false, 4, 2"},
        {"local mi = cc.TMXMapInfo:new() "
         "return mi:initWithXML('<map width=\"2\" height=\"1\"/>', 'res'), mi:getMapSize().width, "
         "#mi:getLayers(), mi:initWithTMXFile('gzip_layer.tmx'), #mi:getLayers()",
         "true, 2, 0, true, 1"},
        {"return tolua.type(cc.TMXMapInfo:createWithXML('<map width=\"1\" height=\"1\"/>', '')), "
         "cc.TMXMapInfo:create('zstd_layer.tmx'), cc.TMXMapInfo:createWithXML('<map/>', '')",
         "cc.TMXMapInfo, nil, nil"},
        // The reader's state is kept as given.
        {"local mi = cc.TMXMapInfo:new() mi:setParentElement(3):setParentGID(-2):setLayerAttribs(4)"
         ":setStoringCharacters(true):setCurrentString('text'):setTMXFileName('f.tmx')"
         ":setOrientation(1):setMapSize({width = 9, height = 1}):setTileSize({width = 2, height = 2})"
         ":setProperties({k = 'v'}) "
         "return mi:getParentElement(), mi:getParentGID(), mi:getLayerAttribs(), mi:isStoringCharacters(), "
         "mi:getCurrentString(), mi:getTMXFileName(), mi:getOrientation(), mi:getMapSize().width, "
         "mi:getTileSize().height, mi:getProperties().k",
         "3, -2, 4, true, text, f.tmx, 1, 9, 2, v"},
        {"return err(cc.TMXMapInfo.createWithXML, cc.TMXMapInfo, 'x')",
         "cc.TMXMapInfo:createWithXML has wrong number of arguments: 1, was expecting 2\n "},
        // The layer record keeps a copy of the map it is given.
        {"local li = cc.TMXMapInfo:create('map.tmx'):getLayers()[1] local t = {a = 1} "
         "li:setProperties(t) t.a = 2 t.b = 3 local p = li:getProperties() "
         "return p.a, p.b, rawequal(li:getProperties(), p)",
         "1, nil, false"},
        {"return err(cc.TMXLayerInfo:new().setProperties, cc.TMXLayerInfo:new(), 'x')",
         "invalid arguments in function 'lua_veng_TMXLayerInfo_setProperties'"},
        // Object groups.
        {"local g = cc.TMXObjectGroup:new() "
         "g:setGroupName('g'):setPositionOffset({x = 1, y = 2}):setProperties({p = true})"
         ":setObjects({{name = 'a', x = 1}, {name = 'b'}}) "
         "return g:getGroupName(), g:getPositionOffset().y, g:getProperty('p'), #g:getObjects(), "
         "g:getObject('b').name, g:getObject('a').x",
         "g, 2, true, 2, b, 1"},
        {"return err(cc.TMXObjectGroup:new().getObject, cc.TMXObjectGroup:new(), {})",
         "invalid arguments in function 'lua_veng_TMXObjectGroup_getObject'"},
    });
    // The text key "7" reaches the engine as the integer 7.
    EXPECT_EQ("", run("mapInfo = cc.TMXMapInfo:new() mapInfo:setTileProperties({['7'] = {a = 1}})"));
    // The stored key has to be looked at from C++, because the getter turns keys back into text on
    // the way to Lua and would hide what the engine holds.
    auto* info = global<veng::TMXMapInfo>("mapInfo");
    ASSERT_NE(nullptr, info);
    // The iterator and the end() it is compared with come from two separate calls, which works
    // only while the accessor hands out the same container by reference. The assertion below
    // guards the dereference that follows it.
    const auto seven = info->getTileProperties().find(7);
    ASSERT_NE(info->getTileProperties().end(), seven);
    EXPECT_EQ(1, seven->second.asValueMap().at("a").asInt());
    run("mapInfo = nil");
}

TEST_F(TileMapBindingsTest, TileMapAtlasCallTable) {
    // A new atlas answers black, and what it answers is a new table: setting t.r to 9 does not
    // show in the next read. The second row writes at (3, 4) and also reads (4, 3), which would
    // catch the two coordinates being swapped. After releaseMap the tile written at (1, 1) is
    // black again. An image that does not exist makes create give nil.
    expectTable({
        {"local a = cc.TileMapAtlas:new() local t = a:getTileAt({x = 3, y = 4}) t.r = 9 "
         "local u = a:getTileAt({x = 3, y = 4}) "
         "return u.r, u.g, u.b, rawequal(t, u)",
         "0, 0, 0, false"},
        {"local a = cc.TileMapAtlas:new() local same = rawequal(a:setTile({r = 1, g = 2, b = 3}, {x = 3, y = "
         "4}), a) "
         "local t = a:getTileAt({x = 3, y = 4}) local o = a:getTileAt({x = 4, y = 3}) "
         "return same, t.r, t.g, t.b, o.r",
         "true, 1, 2, 3, 0"},
        {"local a = cc.TileMapAtlas:new() a:setTile({r = 5}, {x = -1, y = 0}) a:setTile({r = 6}, {x = 1, y = "
         "1}) "
         "a:releaseMap() return a:getTileAt({x = -1, y = 0}).r, a:getTileAt({x = 1, y = 1}).r",
         "0, 0"},
        {"local a = cc.TileMapAtlas:create('tiles.png', 'map.tga', 8, 8) "
         "return tolua.type(a), a:getTexture() ~= nil, cc.TileMapAtlas:create('missing.png', 'map.tga', 8, "
         "8), "
         "cc.TileMapAtlas:new():initWithTileFile('tiles.png', 'map.tga', 8, 8)",
         "cc.TileMapAtlas, true, nil, true"},
        {"return err(cc.TileMapAtlas:new().setTile, cc.TileMapAtlas:new(), 'x', {})",
         "invalid arguments in function 'lua_veng_TileMapAtlas_setTile'"},
        {"return err(cc.TileMapAtlas.create, cc.TileMapAtlas, 'a', 'b', 8)",
         "cc.TileMapAtlas:create has wrong number of arguments: 3, was expecting 4\n "},
    });
}

// A 4 × 3 map of 32 × 16 tiles in the orientation the attributes give,
// whose one layer "ground" holds tile 1 everywhere but at (3, 2), written in
// the encoding asked for ("xml" for one <tile> element per tile).
std::string placedMap(const std::string& orientation, const std::string& encoding) {
    // Twelve ids row by row, so the last one, at index 2 × 4 + 3 = 11, is the cell (3, 2). The CSV
    // text further down spells out the same list by hand, so the two must change together.
    const std::vector<std::uint32_t> tiles = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
    std::string data;
    if (encoding == "xml") {
        data = "<data>";
        // The elements follow one another without row breaks, because the width attribute alone
        // decides where a row ends.
        for (std::uint32_t t : tiles) data += "<tile gid=\"" + std::to_string(t) + "\"/>";
        data += "</data>";
    } else if (encoding == "csv") {
        data = csvData("1,1,1,1,\n1,1,1,1,\n1,1,1,0");
    } else if (encoding == "base64") {
        data = base64Data(littleEndian(tiles), nullptr);
    } else {
        // The encoding is zlib or gzip here and serves twice: it picks the wrapper of the stream
        // and is written as the compression attribute, so the two agree.
        data = base64Data(compressed(littleEndian(tiles), encoding == "gzip"), encoding.c_str());
    }
    // `orientation` is attribute text and may carry the stagger and side length attributes as
    // well. The image is exactly one tile in size, so id 1 is the only tile the tileset offers.
    return "<map " + orientation + R"( width="4" height="3" tilewidth="32" tileheight="16">
 <tileset firstgid="1" name="tiles" tilewidth="32" tileheight="16">
  <image source="tiles.png" width="32" height="16"/>
 </tileset>
 )" + layer("ground", "width=\"4\" height=\"3\"", data) +
           "\n</map>\n";
}

// Where each orientation puts the tiles (0, 0), (2, 1) and (3, 2) of a 4 × 3
// map of 32 × 16 tiles: the lower-left corner of each, in the layer, read
// from the layer and from the tile's sprite (made before and after the
// tile's id is set, and for the empty (3, 2) once an id is set there), by
// the core map and the experimental one, from every encoding of the layer.
TEST_F(TileMapBindingsTest, TilesStandWhereTheirMapsOrientationPutsThem) {
    // The places are for (0, 0), (2, 1) and (3, 2). With rows staggered, a row is 8 down from the
    // last and the map is 2 × 8 + 16 = 32 high, so the first row stands at 32 - 16 = 16. With
    // columns staggered, the height is 3 × 16 + 8 = 56 and (0, 0) stands at 40. In the first
    // hexagonal map the row step is (16 + 8) / 2 = 12 and the height 2 × 12 + 16 = 40, which gives
    // 24, 12 and 0. In the second the column step is (32 + 16) / 2 = 24, so x is 0, 48 and 72.
    const struct {
        const char* orientation;
        const char* places;
    } orientations[] = {
        {R"(orientation="orthogonal")", "0 32, 64 16, 96 0"},
        // Half a tile across and down per step along either axis, the top
        // corner of the diamond at the middle of the map.
        {R"(orientation="isometric")", "48 32, 64 8, 64 -8"},
        // Rows half a tile high, odd rows shifted half a tile right...
        {R"(orientation="staggered")", "0 16, 80 8, 96 0"},
        {R"(orientation="staggered" staggeraxis="y" staggerindex="odd")", "0 16, 80 8, 96 0"},
        // ... or the even ones ...
        {R"(orientation="staggered" staggeraxis="y" staggerindex="even")", "16 16, 64 8, 112 0"},
        // ... or columns half a tile wide, odd columns shifted half a tile
        // down.
        {R"(orientation="staggered" staggeraxis="x" staggerindex="odd")", "0 40, 32 24, 48 0"},
        // Hexagons: rows or columns overlap by what their side leaves.
        {R"(orientation="hexagonal" staggeraxis="y" staggerindex="odd" hexsidelength="8")",
         "0 24, 80 12, 96 0"},
        {R"(orientation="hexagonal" staggeraxis="x" staggerindex="even" hexsidelength="16")",
         "0 32, 48 16, 72 8"},
    };
    const char* const encodings[] = {"xml", "csv", "base64", "zlib", "gzip"};
    // The order of the steps is the point of the script. The sprites of a and b are made before
    // any id is set, so setting b again must keep the same sprite; if it were replaced, the last
    // result would be false instead of a place. The cell c is empty until its id is set, so its
    // sprite is asked for afterwards. The text is a printf format: a percent sign added to it must
    // be doubled.
    const char* const probe =
        "local l = %s.TMXTiledMap:create('placed.tmx'):getLayer('ground')\n"
        "local function place(p) return p.x .. ' ' .. p.y end\n"
        "local function sprite(t) return place({x = t:getPositionX(), y = t:getPositionY()}) end\n"
        "local a, b, c = {x = 0, y = 0}, {x = 2, y = 1}, {x = 3, y = 2}\n"
        "local places = place(l:getPositionAt(a)) .. ', ' .. place(l:getPositionAt(b)) .. ', ' .. "
        "place(l:getPositionAt(c))\n"
        "local made = l:getTileAt(b)\n"
        "local before = sprite(l:getTileAt(a)) .. ', ' .. sprite(made)\n"
        "l:setTileGID(1, b) l:setTileGID(1, c)\n"
        "return places, before .. ', ' .. sprite(l:getTileAt(c)), rawequal(made, l:getTileAt(b)) and "
        "sprite(made)";
    for (const auto& o : orientations) {
        for (const char* encoding : encodings) {
            // The same file name is written again for each pair of orientation and encoding, so a
            // map must be read from disk each time for the expected places to match.
            work.write("placed.tmx", placedMap(o.orientation, encoding));
            const std::string places(o.places);
            // Cuts out the middle of the three places, that of (2, 1). In "0 32, 64 16, 96 0" the
            // separators are at 4 and 11, so it takes 11 - 4 - 2 = 5 characters from position 6,
            // which is "64 16".
            const std::string madePlace =
                places.substr(places.find(", ") + 2, places.rfind(", ") - places.find(", ") - 2);
            for (const char* module : {"cc", "ccexp"}) {
                // snprintf cuts what does not fit, and a cut script would fail as a Lua syntax
                // error. A longer probe needs a larger buffer.
                char code[1024];
                std::snprintf(code, sizeof code, probe, module);
                // The layer's own answers and the places of the three sprites must be the same
                // string, and the sprite made before the change must still stand in the middle
                // place.
                EXPECT_EQ(places + ", " + places + ", " + madePlace, run(code))
                    << module << " " << o.orientation << " " << encoding;
            }
        }
    }
}

// An object's place turns from the file's downward y to the engine's upward
// one: the map's height in pixels (its height in tiles times the tile
// height, whatever its orientation) less y less the object's height, which
// is 0 for an object without a size; x stays. A y that is no number stays as
// the file wrote it.
TEST_F(TileMapBindingsTest, ObjectsReadInTheEnginesUpwardY) {
    // The tile height is a parameter because it sets the height of the map: 3 × 32 = 96 pixels for
    // the square map and 3 × 16 = 48 for the diamond one. The objects are the same in both, so a
    // difference in y comes from that height alone. There are no layers or tilesets, which shows
    // that object groups are read without them.
    const auto objectMap = [](const char* orientation, int tileHeight) {
        return std::string("<map orientation=\"") + orientation +
               "\" width=\"4\" height=\"3\" tilewidth=\"32\" tileheight=\"" + std::to_string(tileHeight) +
               R"(">
 <objectgroup name="things" offsetx="5" offsety="6">
  <object id="1" name="point" x="40" y="20"/>
  <object id="2" name="box" x="40" y="20" width="16" height="8"/>
  <object id="3" name="low" x="0.5" y="90.5" width="4" height="5.5"/>
  <object id="4" name="odd" x="8" y="below" height="4"/>
 </objectgroup>
</map>
)";
    };
    work.write("square.tmx", objectMap("orthogonal", 32));
    work.write("diamond.tmx", objectMap("isometric", 16));
    // Objects are listed in file order. The box is fetched by name as well, so a value turned over
    // in one way of reading but not in the other would show. Joining with .. works for numbers and
    // for text, which the object with y="below" needs.
    const char* const probe =
        "local g = %s\n"
        "local out = {}\n"
        "for _, o in ipairs(g:getObjects()) do out[#out + 1] = o.name .. ' ' .. o.x .. ' ' .. o.y end\n"
        "local box = g:getObject('box')\n"
        "return table.concat(out, ', '), box.y, box.height, g:getPositionOffset().y";
    // With a height of 96 the point is at 96 - 20 = 76, the box at 96 - 20 - 8 = 68 and the low
    // object at 96 - 90.5 - 5.5 = 0. With 48 they are at 28, 20 and -48: a place below the map is
    // kept and not clamped to 0. The group's offset is neither turned over nor added to its
    // objects, and 6 comes back as 6.
    const struct {
        const char* group;
        const char* objects;
    } cases[] = {
        {"cc.TMXTiledMap:create('square.tmx'):getObjectGroup('things')",
         "point 40 76, box 40 68, low 0.5 0, odd 8 below, 68, 8, 6"},
        {"ccexp.TMXTiledMap:create('square.tmx'):getObjectGroup('things')",
         "point 40 76, box 40 68, low 0.5 0, odd 8 below, 68, 8, 6"},
        {"cc.TMXMapInfo:create('square.tmx'):getObjectGroups()[1]",
         "point 40 76, box 40 68, low 0.5 0, odd 8 below, 68, 8, 6"},
        {"cc.TMXTiledMap:create('diamond.tmx'):getObjectGroup('things')",
         "point 40 28, box 40 20, low 0.5 -48, odd 8 below, 20, 8, 6"},
        {"ccexp.TMXTiledMap:create('diamond.tmx'):getObjectGroup('things')",
         "point 40 28, box 40 20, low 0.5 -48, odd 8 below, 20, 8, 6"},
    };
    for (const auto& c : cases) {
        char code[1024];
        std::snprintf(code, sizeof code, probe, c.group);
        EXPECT_EQ(c.objects, run(code)) << c.group;
    }
}

// Malformed map files fail to load, and nothing is read past what the
// file holds (the sanitizer build checks the reads).
TEST(TmxReaderTest, MalformedMapsFailCleanly) {
    // This test is not built on the fixture: it calls the reader directly from C++ with text, and
    // needs neither Lua nor the work directory.
    const std::string fourByThree = "width=\"4\" height=\"3\"";
    const std::string twelve = littleEndian({1, 2, 3, 4, 5, 6, 7, 8, 1, 2, 3, 4});
    // The first 44 of 48 bytes are eleven whole tiles, so the data is one tile short but not cut
    // inside a number.
    const std::string eleven = twelve.substr(0, 44);
    const std::string zlib = compressed(twelve, false);
    // Each refused case differs in one respect from one that loads. Some sizes are picked for what
    // they wrap to: 65536 × 65536 is 2^32, which is 0 in 32 bits and would match empty data, and
    // 4294967300 is 2^32 + 4, which would pass for a width of 4. The zlib stream that holds more
    // inflates to 48 bytes for a layer of two cells, 8 bytes. Cutting 6 bytes off a stream removes
    // its 4-byte checksum and the end of the data. In the last case 2147483647 + 1 does not fit an
    // int.
    const struct {
        const char* what;
        std::string layers;
        bool loads;
    } cases[] = {
        {"csv with a closing comma", layer("l", fourByThree, csvData("1,2,3,4,5,6,7,8,1,2,3,4,")), true},
        {"csv with white space", layer("l", fourByThree, csvData(" 1 ,\t2,3,4,\r\n5,6,7,8,1,2,3,4 ")), true},
        {"plain XML tiles", layer("l", "width=\"2\" height=\"1\"", "<data><tile gid=\"3\"/><tile/></data>"),
         true},
        {"base64 without compression", layer("l", fourByThree, base64Data(twelve, nullptr)), true},
        {"zlib", layer("l", fourByThree, base64Data(zlib, "zlib")), true},
        {"gzip", layer("l", fourByThree, base64Data(compressed(twelve, true), "gzip")), true},
        {"an empty layer", layer("l", "width=\"0\" height=\"5\"", ""), true},
        {"csv too long", layer("l", fourByThree, csvData("1,2,3,4,5,6,7,8,1,2,3,4,5")), false},
        {"csv too short", layer("l", fourByThree, csvData("1,2,3")), false},
        {"csv with an empty item", layer("l", fourByThree, csvData("1,,3,4,5,6,7,8,1,2,3,4")), false},
        {"csv with a sign", layer("l", fourByThree, csvData("-1,2,3,4,5,6,7,8,1,2,3,4")), false},
        {"csv id above 32 bits", layer("l", fourByThree, csvData("4294967296,2,3,4,5,6,7,8,1,2,3,4")), false},
        {"csv with compression",
         layer("l", fourByThree, "<data encoding=\"csv\" compression=\"zlib\">1</data>"), false},
        {"plain XML with too many tiles",
         layer("l", "width=\"1\" height=\"1\"", "<data><tile/><tile/></data>"), false},
        {"base64 of the wrong length", layer("l", fourByThree, base64Data(eleven, nullptr)), false},
        {"base64 with a foreign character", layer("l", fourByThree, "<data encoding=\"base64\">AQ*A</data>"),
         false},
        {"base64 cut inside a group", layer("l", fourByThree, "<data encoding=\"base64\">AQA</data>"), false},
        {"zlib of the wrong length", layer("l", fourByThree, base64Data(compressed(eleven, false), "zlib")),
         false},
        {"zlib holding more", layer("l", "width=\"2\" height=\"1\"", base64Data(zlib, "zlib")), false},
        {"zlib truncated", layer("l", fourByThree, base64Data(zlib.substr(0, zlib.size() - 6), "zlib")),
         false},
        {"zlib with bytes after its end", layer("l", fourByThree, base64Data(zlib + "xy", "zlib")), false},
        {"gzip data said to be zlib", layer("l", fourByThree, base64Data(compressed(twelve, true), "zlib")),
         false},
        {"an unknown compression", layer("l", fourByThree, base64Data(zlib, "zstd")), false},
        {"an unknown encoding", layer("l", fourByThree, "<data encoding=\"hex\">01</data>"), false},
        {"no data", layer("l", fourByThree, ""), false},
        {"a tile count that overflows", layer("l", "width=\"65536\" height=\"65536\"", csvData("")), false},
        {"a negative width", layer("l", "width=\"-4\" height=\"3\"", csvData("")), false},
        {"a width that is no number", layer("l", "width=\"4x\" height=\"3\"", csvData("")), false},
        {"a width past int", layer("l", "width=\"4294967300\" height=\"0\"", csvData("")), false},
        {"no height", layer("l", "width=\"4\"", csvData("")), false},
        {"a tileset in its own file", "<tileset firstgid=\"1\" source=\"t.tsx\"/>", false},
        {"a tile id that overflows",
         "<tileset firstgid=\"2147483647\"><tile id=\"1\"><properties/></tile></tileset>", false},
    };
    for (const auto& c : cases) {
        // The description is rebuilt for each case from the full map text, with the case's text in
        // place of the layers, so the valid tileset and object group around it stay the same.
        veng::TMXMapInfo* info = veng::TMXMapInfo::createWithXML(mapText(c.layers), "");
        EXPECT_EQ(c.loads, info != nullptr) << c.what;
    }
    // These fail before any layer data matters: no content, a cut tag, a declaration without a
    // root element, a root that is not a map, tags that do not match, and an orientation the
    // reader does not know.
    const char* documents[] = {
        "",
        "<map",
        "<?xml version=\"1.0\"?>",
        "<tileset/>",
        "<map width=\"1\" height=\"1\"><layer></map>",
        "<map orientation=\"round\" width=\"1\" height=\"1\"/>",
    };
    for (const char* document : documents)
        EXPECT_EQ(nullptr, veng::TMXMapInfo::createWithXML(document, "")) << document;
    // The loops above keep no reference to the descriptions that loaded and do not release them;
    // they are left to the current autorelease pool. Clearing it lets them go before the test
    // ends, so a sanitizer build does not count them as leaked.
    veng::PoolManager::getInstance()->getCurrentPool()->clear();
}

}  // namespace

// The experimental tile maps in "ccexp" from Lua: a small TMX map written by
// the test into a temporary work directory, its layers with their tile
// flags, the hand-written getTileGIDAt, and the short class names the
// module takes over from the core.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <typeinfo>

#include "engine/director/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/renderer/TextureCache.h"
#include "engine/testing/CallRecorder.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/tilemap/experimental/TMXLayer.h"
#include "engine/tilemap/experimental/TMXTiledMap.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/TempDir.h"

namespace {

// A 3 × 2 orthogonal map of 8 × 8 tiles: one tileset (4 tiles a row of the
// 32 × 16 image) with properties on tile id 2, one CSV layer whose tile at
// (2, 0) is flipped horizontally, and one object group.
const char* const kMap = R"(<?xml version="1.0" encoding="UTF-8"?>
<map version="1.0" orientation="orthogonal" width="3" height="2" tilewidth="8" tileheight="8">
 <properties>
  <property name="title" value="Small hall"/>
  <property name="level" type="int" value="4"/>
 </properties>
 <tileset firstgid="1" name="tiles" tilewidth="8" tileheight="8">
  <image source="tiles.png" width="32" height="16"/>
  <tile id="1"><properties><property name="solid" type="bool" value="true"/></properties></tile>
 </tileset>
 <layer name="ground" width="3" height="2">
  <properties><property name="depth" type="float" value="0.5"/></properties>
  <data encoding="csv">1,0,2147483651,
4,5,0</data>
 </layer>
 <objectgroup name="objs">
  <object id="1" name="door" x="8" y="0"/>
 </objectgroup>
</map>
)";

// Opened in binary so the PNG bytes pass through without newline translation. A path that cannot
// be opened raises nothing: the stream insertion copies no characters and the result is an empty
// string.
std::string readFixtureFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tests reach the map through the Lua locals map and ground. Locals are not visible across
// chunks, so the prelude has to be compiled together with the code of each run, and a row of a
// table does not depend on what an earlier row did to the map.
class ExperimentalTileMapBindingsTest : public bindings_test::LuaCallTest {
protected:
    // Only the text is handed over here. map.tmx has a relative name and does not exist until
    // SetUp writes it into the work directory, so the prelude must not be executed before then.
    ExperimentalTileMapBindingsTest()
        : LuaCallTest(
              "local map = ccexp.TMXTiledMap:create('map.tmx')\n"
              "local ground = map:getLayer('ground')\n") {}

    // The work directory and both files come first, so they are in place before the base class
    // sets up. The globals need L, so they are pushed after LuaCallTest::SetUp.
    void SetUp() override {
        test_support::useWorkDirectory(work.path());
        // The fixture image is stored under the name that the tileset in kMap gives as its source;
        // another name here would leave the map without its image.
        work.write("tiles.png", readFixtureFile(std::string(bindings_test::kFixtures) + "a.png"));
        work.write("map.tmx", kMap);
        LuaCallTest::SetUp();
        // mapText and workDir serve createWithXML, which takes the map as text and the directory
        // in which tiles.png is to be found. They are globals because they are set from C++;
        // lua_setglobal pops each value, so the stack ends as it began.
        lua_pushstring(L, kMap);
        lua_setglobal(L, "mapText");
        lua_pushstring(L, work.path().c_str());
        lua_setglobal(L, "workDir");
    }

    // As a member it exists before SetUp and is destroyed after TearDown, so the files stay on
    // disk for the whole test body.
    test_support::TempDir work;
};

// Two lookups are compared: by short class name, where both namespaces share one key, and by RTTI
// name, where each class has its own. The Lua part counts function entries whose keys start with
// neither an underscore nor a dot, which leaves out metamethods and internal entries: 16 for the
// map, and 21 + 1 = 22 for the layer. Its last two values show that a core map still hands out
// core layers.
TEST_F(ExperimentalTileMapBindingsTest, TakesOverTheShortNamesWhileEachObjectKeepsItsClass) {
    // TMXTiledMap and TMXLayer are the unqualified names in both namespaces, so one key can lead
    // to one Lua type only, and here it has to be the one in ccexp.
    EXPECT_EQ("ccexp.TMXTiledMap", luaTypeByClassName(L)["TMXTiledMap"]);
    EXPECT_EQ("ccexp.TMXLayer", luaTypeByClassName(L)["TMXLayer"]);
    // typeid names include the namespace, so these keys differ from the core's, and an object can
    // be pushed under its real class whichever module owns the short name.
    EXPECT_EQ("ccexp.TMXTiledMap", luaTypeByRttiName(L)[typeid(veng::experimental::TMXTiledMap).name()]);
    EXPECT_EQ("ccexp.TMXLayer", luaTypeByRttiName(L)[typeid(veng::experimental::TMXLayer).name()]);
    EXPECT_EQ("cc.TMXTiledMap", luaTypeByRttiName(L)[typeid(veng::TMXTiledMap).name()]);
    EXPECT_EQ("cc.TMXLayer", luaTypeByRttiName(L)[typeid(veng::TMXLayer).name()]);
    // Both on cc.Node; each table holds its own methods (the layer's 21
    // generated ones and getTileGIDAt).
    EXPECT_EQ(
        "true, true, 16, 22, cc.TMXLayer, ccexp.TMXLayer",
        run("local r = debug.getregistry()\n"
            "local function own(t) local n = 0\n"
            "  for k, v in pairs(t) do if type(v) == 'function' and not k:match('^[_.]') then n = n + 1 "
            "end end\n"
            "  return n end\n"
            "return r.tolua_super[r['ccexp.TMXTiledMap']]['cc.Node'], "
            "r.tolua_super[r['ccexp.TMXLayer']]['cc.Node'], own(ccexp.TMXTiledMap), own(ccexp.TMXLayer), "
            "tolua.type(cc.TMXTiledMap:create('map.tmx'):getLayer('ground')), tolua.type(ground)"));
}

// Each row is a Lua chunk and its returned values joined by commas. The numbers follow from kMap:
// 2147483651 is 0x80000000 + 3, so tile (2, 0) has gid 3 with a flag that prints signed as
// -2147483648. Gid 3 is the third tile of its row, so its rectangle starts at 16. Rows count from
// the top but positions from the bottom, so tile (1, 0) lies at (8, (2 - 0 - 1) * 8) = (8, 8).
// Properties of tile id 1 are found under gid 2, since firstgid is 1.
TEST_F(ExperimentalTileMapBindingsTest, CallTable) {
    // Lua cuts a call in the middle of a return list to one value but expands the last one. So
    // getTileGIDAt shows only its gid in the middle, while at the end it adds two values, as in
    // the closing "0, 0" for (9, 9). That place is outside the 3 × 2 layer: setting a tile there
    // changes nothing and reading it gives gid 0. In the tileset row, held is the count gained by
    // setTileSet, 1, which falls back to 0 after setTileSet(nil).
    expectTable({
        // Maps from a file and from text; one that does not load is nil.
        {"local s, t = map:getMapSize(), map:getTileSize() "
         "return tolua.type(map), s.width, s.height, t.width, t.height, map:getMapOrientation(), "
         "map:getLayer('none')",
         "ccexp.TMXTiledMap, 3, 2, 8, 8, 0, nil"},
        {"local m = ccexp.TMXTiledMap:createWithXML(mapText, workDir) "
         "return tolua.type(m), tolua.type(m:getLayer('ground')), m:getLayer('ground'):getTileAt({x = 0, y = "
         "0}) "
         "~= nil",
         "ccexp.TMXTiledMap, ccexp.TMXLayer, true"},
        {"return ccexp.TMXTiledMap:create('missing.tmx'), ccexp.TMXTiledMap:createWithXML('<map', '')",
         "nil, nil"},
        {"return err(ccexp.TMXTiledMap.createWithXML, ccexp.TMXTiledMap, 'x')",
         "ccexp.TMXTiledMap:createWithXML has wrong number of arguments: 1, was expecting 2\n "},
        // Values by their type; a missing property is nil, never the name.
        {"return map:getProperty('title'), map:getProperty('level'), map:getProperty('none'), "
         "map:getPropertiesForGID(2).solid, map:getPropertiesForGID(3), map:getProperties().title",
         "Small hall, 4, nil, true, nil, Small hall"},
        {"local g = map:getObjectGroup('objs') "
         "return tolua.type(g), #map:getObjectGroups(), g:getObject('door').x, map:getObjectGroup('none')",
         "cc.TMXObjectGroup, 1, 8, nil"},
        // The map's setters chain; the object-group array keeps only groups.
        {"map:setMapSize({width = 5, height = 6}):setTileSize({width = 2, height = 3}):setMapOrientation(2)"
         ":setProperties({a = 'b'}):setObjectGroups({cc.TMXObjectGroup:new(), cc.Node:create(), 7}) "
         "return map:getMapSize().height, map:getTileSize().width, map:getMapOrientation(), "
         "map:getProperty('a'), map:getProperty('title'), #map:getObjectGroups()",
         "6, 2, 2, b, nil, 1"},
        // The layer as the map made it.
        {"local s, t, p = ground:getLayerSize(), ground:getMapTileSize(), ground:getPositionAt({x = 1, y = "
         "0}) "
         "return s.width, s.height, t.width, ground:getLayerOrientation(), ground:getLayerName(), p.x, p.y, "
         "ground:getProperty('depth'), ground:getProperty('none'), ground:getProperties().depth, "
         "tolua.type(ground:getTileSet())",
         "3, 2, 8, 0, ground, 8, 8, 0.5, nil, 0.5, cc.TMXTilesetInfo"},
        // The gid alone with 0, or with the flags pushed signed.
        {"local a, b = ground:getTileGIDAt({x = 2, y = 0}) local c, d = ground:getTileGIDAt({x = 2, y = 0}, "
         "0) "
         "local e, f = ground:getTileGIDAt({x = 0, y = 1}, -1) return a, b, c, d, e, f",
         "3, 0, 3, -2147483648, 4, 0"},
        {"ground:setTileGID(5, {x = 1, y = 0}, 0x80000000) "
         "local a, b = ground:getTileGIDAt({x = 1, y = 0}) local c, d = ground:getTileGIDAt({x = 1, y = 0}, "
         "0) "
         "return a, b, c, d",
         "5, 0, 5, -2147483648"},
        {"ground:setTileGID(6, {x = 1, y = 0}) ground:setTileGID(6, {x = 9, y = 9}) "
         "local a, b = ground:getTileGIDAt({x = 1, y = 0}, 0) local t = ground:getTileAt({x = 1, y = 0}) "
         "ground:removeTileAt({x = 1, y = 0}) "
         "return a, b, tolua.type(t), ground:getTileGIDAt({x = 1, y = 0}), ground:getTileAt({x = 1, y = 0}), "
         "t:getParent(), ground:getTileGIDAt({x = 9, y = 9})",
         "6, 0, cc.Sprite, 0, nil, nil, 0, 0"},
        // Unreadable arguments give nothing and raise nothing.
        {"return select('#', ground:getTileGIDAt('a')), select('#', ground:getTileGIDAt({x = 0, y = 0}, "
         "'x'))",
         "0, 0"},
        {"return err(ground.getTileGIDAt, ground)",
         "ccexp.TMXLayer:getTileGIDAt has wrong number of arguments: 0, was expecting 1 \n"},
        {"return err(ground.getTileGIDAt, ground, {x = 0, y = 0}, 0, 0)",
         "ccexp.TMXLayer:getTileGIDAt has wrong number of arguments: 3, was expecting 1 \n"},
        {"return err(ground.getTileGIDAt, map, {x = 0, y = 0})",
         "invalid 'self' in function 'lua_veng_experimental_TMXLayer_getTileGIDAt'"},
        {"return err(ground.setTileGID, ground, 5, {x = 0, y = 0}, 'x')",
         "ccexp.TMXLayer:setTileGID has wrong number of arguments: 3, was expecting 2 \n"},
        {"return err(ground.setTileGID, ground, 5)",
         "ccexp.TMXLayer:setTileGID has wrong number of arguments: 1, was expecting 2 \n"},
        // The tile's sprite, placed and dressed by setupTileSprite as well.
        {"local t = ground:getTileAt({x = 2, y = 0}) local s = cc.Sprite:new() "
         "ground:setupTileSprite(s, {x = 1, y = 1}, 2) "
         "return tolua.type(t), t:isFlippedX(), t:getTextureRect().x, t:getPositionX(), t:getPositionY(), "
         "s:getTextureRect().x, s:getPositionX(), s:getPositionY(), ground:getTileAt({x = 1, y = 1}) ~= nil",
         "cc.Sprite, true, 16, 16, 8, 8, 8, 0, true"},
        // Setters chain; the tileset is retained until it is replaced.
        {"local ts = cc.TMXTilesetInfo:new() local l = ccexp.TMXLayer:new() local n = ts:getReferenceCount() "
         "l:setTileSet(ts):setLayerName('l'):setLayerSize({width = 2, height = 1})"
         ":setMapTileSize({width = 4, height = 4}):setLayerOrientation(1):setProperties({k = "
         "1}):setupTiles() "
         "local held = ts:getReferenceCount() - n l:setTileSet(nil) "
         "return tolua.type(l), held, ts:getReferenceCount() - n, l:getTileSet(), l:getLayerName(), "
         "l:getLayerSize().width, l:getMapTileSize().height, l:getLayerOrientation(), l:getProperty('k'), "
         "l:getTileGIDAt({x = 0, y = 0})",
         "ccexp.TMXLayer, 1, 0, nil, l, 2, 4, 1, 1, 0, 0"},
        // The factory takes the core's records, each of which may be nil.
        {"local mi = cc.TMXMapInfo:create('map.tmx') "
         "local l = ccexp.TMXLayer:create(mi:getTilesets()[1], mi:getLayers()[1], mi) "
         "return tolua.type(l), l:getLayerName(), l:getTileGIDAt({x = 0, y = 1}), "
         "ccexp.TMXLayer:create(nil, mi:getLayers()[1], mi):getTileSet()",
         "ccexp.TMXLayer, ground, 4, nil"},
        {"return err(ccexp.TMXLayer.create, ccexp.TMXLayer, cc.Node:create(), nil, nil)",
         "invalid arguments in function 'lua_veng_experimental_TMXLayer_create'"},
    });
}

// The engine function each call reaches, with what the binding read.
TEST_F(ExperimentalTileMapBindingsTest, CallsReachTheEngineFunctionTheirArgumentsAskFor) {
    // The number of arguments picks the form: without flags the two-argument function is reached,
    // and an explicit 0 still goes to the one with flags. 0x80000000 is recorded as a signed
    // 32-bit value.
    const struct {
        const char* call;
        // Expected text of the last recorded engine call; a table argument appears as {...} and
        // nil as null, so coordinates are not compared.
        const char* recorded;
    } cases[] = {
        {"ground:setTileGID(5, {x = 1, y = 1})", "experimental::TMXLayer::setTileGID(5, {...})"},
        {"ground:setTileGID(5, {x = 1, y = 1}, 0)", "experimental::TMXLayer::setTileGID(5, {...}, 0)"},
        {"ground:setTileGID(5, {x = 1, y = 1}, 0x80000000)",
         "experimental::TMXLayer::setTileGID(5, {...}, -2147483648)"},
        {"assert(ccexp.TMXLayer:create(nil, nil, nil) == nil)",
         "experimental::TMXLayer::create(null, null, null)"},
    };
    for (const auto& c : cases) {
        // Cleared for each case, so a call left from the case before cannot satisfy the
        // comparison. The prelude runs again after this and creates a map, which is why the last
        // entry is compared and not the first.
        veng::CallRecorder::clear();
        // These chunks return no values, so the result has to be empty. The create case checks its
        // nil inside Lua with assert.
        EXPECT_EQ("", run(c.call)) << c.call;
        EXPECT_EQ(c.recorded, veng::CallRecorder::last()) << c.call;
    }
}

}  // namespace

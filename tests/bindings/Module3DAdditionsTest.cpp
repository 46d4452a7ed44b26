// The hand-written side of the 3D module from Lua: the value classes
// cc.AABB, cc.OBB and cc.Ray with their real geometry, and the additions to
// cc.Sprite3D, cc.Terrain and cc.Bundle3D.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "engine/3d/BoundingVolumes.h"
#include "engine/3d/Sprite3D.h"
#include "engine/3d/Terrain.h"
#include "engine/director/Director.h"
#include "engine/testing/CallRecorder.h"
#include "runtime/LuaTypeNames.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// Drives the 3D value classes and the additions to sprites, terrains and bundles from Lua, then
// checks results as text or on the engine objects. SetUp opens the 3D module on the state the base
// prepares, and that has to happen before any snippet names a 3D class. Locals end with their
// snippet but globals stay, which lets one run create an object, global<T> fetch its engine
// pointer, and later runs go on using it. Tests that keep such globals set them to nil at the end,
// so the state no longer refers to the objects.
class Module3DAdditionsTest : public bindings_test::LuaCallTest {
protected:
    Module3DAdditionsTest()
        : LuaCallTest(
              BINDINGS_TEST_STORED_FUNCTIONS
              "local function v(t) return t.x .. ' ' .. t.y .. ' ' .. t.z end\n"
              "local function unit() return cc.AABB:new({x = -1, y = -1, z = -1}, {x = 1, y = 1, z = 1}) "
              "end\n",
              bindings_test::kFixtures) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_veng_3d_open(L);
    }
};

TEST_F(Module3DAdditionsTest, TheValueClassesSitBesideTheGeneratedOnes) {
    // The name comes from typeid because its spelling differs between compilers; a literal would
    // hold for one of them only.
    EXPECT_EQ("cc.AABB", luaTypeByRttiName(L)[typeid(veng::AABB).name()]);
    EXPECT_EQ("cc.OBB", luaTypeByClassName(L)["OBB"]);
    EXPECT_EQ("cc.Ray", luaTypeByClassName(L)["Ray"]);
    // The last two entries show that functions were added to the class tables of Sprite3D and
    // Bundle3D, next to the new classes.
    EXPECT_EQ("table, table, table, table, function, function",
              run("return type(cc.AABB), type(cc.OBB), type(cc.Ray), type(cc.Sprite3D), "
                  "type(cc.Sprite3D.getAABB), type(cc.Bundle3D.getTrianglesList)"));
}

// A new box is empty until it is given corners. Missing fields read as zero and the corners are
// not put in order: set({x = 2}, {y = 3}) stores a minimum x of 2 above a maximum x of 0. Reading
// _min gives a copy, so m.x = 100 does not reach the box, and assigning 7 to it is ignored. A
// shift by 10 along x takes the span from -1 to 1 to the span from 9 to 11.
TEST_F(Module3DAdditionsTest, AxisAlignedBoxes) {
    expectTable({
        {"return cc.AABB:new():isEmpty(), unit():isEmpty(), tolua.type(cc.AABB:new())",
         "true, false, cc.AABB"},
        {"return err(cc.AABB.new, cc.AABB, {x = 0, y = 0, z = 0}, 'x')",
         "cc.AABB:AABB has wrong number of arguments: 2, was expecting 0 \n"},
        {"return err(cc.AABB.new, cc.AABB, {})",
         "cc.AABB:AABB has wrong number of arguments: 1, was expecting 0 \n"},
        // An argument that does not read changes nothing and returns nothing.
        {"local b = unit() return select('#', b:set({x = 1}, 5)), v(b._min), v(b._max)",
         "0, -1 -1 -1, 1 1 1"},
        {"local b = unit() return select('#', b:set({x = 2}, {y = 3})), v(b._min), v(b._max)",
         "0, 2 0 0, 0 3 0"},
        {"local b = unit() return b:reset():isEmpty(), rawequal(b:reset(), b)", "true, true"},
        {"local b = unit() b._min = 7 b._max = {x = 4, y = 5, z = 6} local m = b._min m.x = 100 "
         "return v(b._min), v(b._max)",
         "-1 -1 -1, 4 5 6"},
        {"local b = unit() return select('#', b:containPoint('a')), b:containPoint({x = 0.5}), "
         "b:containPoint({x = 2})",
         "0, true, false"},
        {"local b = cc.AABB:new({x = 0, y = 0, z = 0}, {x = 2, y = 4, z = 6}) return v(b:getCenter())",
         "1 2 3"},
        {"local b = unit() b:transform({1,0,0,0, 0,1,0,0, 0,0,1,0, 10,0,0,1}) local c = select('#', "
         "b:transform({1, 2})) return v(b._min), v(b._max), c",
         "9 -1 -1, 11 1 1, 0"},
        // "cc.Vec3" arrays are no class scripts can hand over: nothing happens.
        {"local b = unit() return select('#', b:getCorners(nil)), select('#', b:updateMinMax(nil, 3)), "
         "v(b._max)",
         "0, 0, 1 1 1"},
        {"local b = unit() return err(b.getCorners, b), err(b.isEmpty, cc.OBB:new())",
         "cc.AABB:getCorners has wrong number of arguments: 0, was expecting 1 \n, "
         "invalid 'self' in function 'lua_veng_3d_AABB_isEmpty'"},
    });
}

// The length of the table given to getCorners sets how many entries come back. Two entries get the
// first two corners. Ten get all eight, then the ninth and tenth as they were read: nil as zeros
// and {5, 6, 7} unchanged. An empty table or a string is an error.
TEST_F(Module3DAdditionsTest, OrientedBoxes) {
    // Transforms add up in the overlap row: at 1.5 apart the boxes meet, since their half sizes
    // sum to 2, and one more shift by 1 puts them 2.5 apart. In the turned box the point (1, 1)
    // lies about 1.41 along one of the box's own axes, beyond its half size of 1, while 1.4 along
    // x is just short of the edge.
    expectTable({
        {"return err(cc.OBB.new, cc.OBB, 1, 2, 3)",
         "cc.OBB:OBB has wrong number of arguments: 3, was expecting 2 \n"},
        // No box to take (nil), no points that read ("cc.Vec3"): the count error.
        {"return err(cc.OBB.new, cc.OBB, nil), err(cc.OBB.new, cc.OBB, nil, 8)",
         "cc.OBB:OBB has wrong number of arguments: 1, was expecting 2 \n, "
         "cc.OBB:OBB has wrong number of arguments: 2, was expecting 2 \n"},
        {"local o = cc.OBB:new(unit()) return v(o._center), v(o._extents), v(o._xAxis), o:containPoint({x = "
         "1}), "
         "o:containPoint({x = 1.5})",
         "0 0 0, 1 1 1, 1 0 0, true, false"},
        {"return err(cc.OBB.getCorners, cc.OBB:new(), {}), err(cc.OBB.getCorners, cc.OBB:new(), 'abc')",
         "Table's len equal 0, Table's len equal 0"},
        {"local c = cc.OBB:new(unit()):getCorners({1, 2, 3, 4, 5, 6, 7, 8, nil, {x = 5, y = 6, z = 7}}) "
         "return #c, v(c[1]), v(c[5]), v(c[7]), v(c[9]), v(c[10])",
         "10, -1 1 1, 1 1 -1, -1 -1 -1, 0 0 0, 5 6 7"},
        {"local c = cc.OBB:new(unit()):getCorners({true, true}) return #c, v(c[1]), v(c[2])",
         "2, -1 1 1, -1 -1 1"},
        {"local a = cc.OBB:new(unit()) local b = cc.OBB:new(unit()) "
         "b:transform({1,0,0,0, 0,1,0,0, 0,0,1,0, 1.5,0,0,1}) local near = a:intersects(b) "
         "b:transform({1,0,0,0, 0,1,0,0, 0,0,1,0, 1,0,0,1}) "
         "return near, a:intersects(b), select('#', a:intersects(nil)), select('#', a:intersects(unit()))",
         "true, false, 0, 0"},
        // A box turned 45 degrees about z reaches out to sqrt(2) along x.
        {"local o = cc.OBB:new(unit()) local s = math.sqrt(0.5) "
         "o:transform({s,s,0,0, -s,s,0,0, 0,0,1,0, 0,0,0,1}) "
         "return o:containPoint({x = 1.4}), o:containPoint({x = 1, y = 1})",
         "true, false"},
        {"local o = cc.OBB:new() o:set({x = 1}, {x = 1}, {y = 1}, {z = 1}, {x = 2, y = 2, z = 2}) "
         "local before = v(o._center) o:set({x = 9}, 1, 2, 3, 4) "
         "return before, v(o._center), rawequal(o:reset(), o), v(o._extents)",
         "1 0 0, 1 0 0, true, 0 0 0"},
    });
}

// The constructor scales the direction to length 1, so (0, -2, 0) reads back as (0, -1, 0). A ray
// going down at x = 5 misses the box, which ends at x = 1; moved by -5 it passes through the
// centre.
TEST_F(Module3DAdditionsTest, Rays) {
    expectTable({
        {"local r = cc.Ray:new({x = 0, y = 10, z = 0}, {x = 0, y = -2, z = 0}) "
         "return v(r._origin), v(r._direction), r:intersects(cc.OBB:new(unit()))",
         "0 10 0, 0 -1 0, true"},
        {"local r = cc.Ray:new() r:set({x = 5, y = 10, z = 0}, {x = 0, y = -1, z = 0}) "
         "return r:intersects(cc.OBB:new(unit())), select('#', r:set(1, 2))",
         "false, 0"},
        // A box of another class fails the "cc.OBB" test: no values.
        {"local r = cc.Ray:new({x = 0, y = 10, z = 0}, {x = 0, y = -1, z = 0}) "
         "return select('#', r:intersects(unit())), select('#', r:intersects(nil))",
         "0, 0"},
        {"local r = cc.Ray:new({x = 5, y = 10, z = 0}, {x = 0, y = -1, z = 0}) "
         "r:transform({1,0,0,0, 0,1,0,0, 0,0,1,0, -5,0,0,1}) return v(r._origin), "
         "r:intersects(cc.OBB:new(unit()))",
         "0 10 0, true"},
        {"return err(cc.Ray.new, cc.Ray, {}), err(cc.Ray.new, cc.Ray, {}, 'x')",
         "cc.Ray:Ray has wrong number of arguments: 1, was expecting 0 \n, "
         "cc.Ray:Ray has wrong number of arguments: 2, was expecting 0 \n"},
        // What "new" made is collected by the class's collector.
        {"for i = 1, 50 do cc.Ray:new() cc.OBB:new() cc.AABB:new() end collectgarbage() collectgarbage() "
         "return type(cc.Ray['.collector'])",
         "function"},
    });
}

// Here the two-number setBlendFunc returns the sprite, and a failed read returns nothing and keeps
// the stored pair. getAABB hands out the sprite's own box and not a copy, so what a script sets on
// it is there at the next call.
TEST_F(Module3DAdditionsTest, SpriteBlendFunctionAndBox) {
    expectTable({
        {"local s = cc.Sprite3D:create() local r = s:setBlendFunc(1, 771) local b = s:getBlendFunc() "
         "return rawequal(r, s), b.src, b.dst",
         "true, 1, 771"},
        {"local s = cc.Sprite3D:create() s:setBlendFunc(1, 771) local n = select('#', s:setBlendFunc('a', "
         "'b')) "
         "local b = s:getBlendFunc() return n, b.src, b.dst",
         "0, 1, 771"},
        {"local s = cc.Sprite3D:create() local r = s:setBlendFunc({src = 1, dst = 771}) local b = "
         "s:getBlendFunc() "
         "return rawequal(r, s), b.src, b.dst, err(s.setBlendFunc, s)",
         "true, 1, 771, cc.Sprite3D:setBlendFunc has wrong number of arguments: 0, was expecting 1 \n"},
        {"local s = cc.Sprite3D:create() local b = s:getAABB() b:set({x = 1, y = 2, z = 3}, {x = 4, y = 5, z "
         "= 6}) "
         "local again = s:getAABB() return tolua.type(b), rawequal(b, again), v(again._min), v(again._max), "
         "err(s.getAABB, s, 1)",
         "cc.AABB, true, 1 2 3, 4 5 6, cc.Sprite3D:getAABB has wrong number of arguments: 1, was expecting 0 "
         "\n"},
    });
    // The box is the sprite's own, and goes with it.
    EXPECT_EQ("true",
              run("sprite = cc.Sprite3D:create() box = sprite:getAABB() "
                  "box:set({x = 1, y = 1, z = 1}, {x = 2, y = 2, z = 2}) return box:isEmpty() == false"));
    // The engine pointer is fetched from the Lua global to prove that the script's change reached
    // the sprite's own member.
    auto* sprite = global<veng::Sprite3D>("sprite");
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(2, sprite->getAABB()._max.y);
    run("sprite = nil");
    // Draining the pool destroys the sprite and its box with it, so the C++ pointer must not be
    // used after this. The script still holds a box value, and using it has to fail the self check
    // instead of reading freed memory.
    bindings_test::drainPool();
    EXPECT_EQ("invalid 'self' in function 'lua_veng_3d_AABB_isEmpty'", run("return err(box.isEmpty, box)"));
    run("box = nil");
}

// The handler is called from a later frame, not from within createAsync. ids() counts the stored
// handlers: it rises by one when a load starts and is back to 0 once the handler has been called,
// so no handler stays behind.
TEST_F(Module3DAdditionsTest, SpritesLoadAsynchronously) {
    // One pass of the main loop is enough to deliver a finished load to its handler.
    auto nextFrame = [] { veng::Director::getInstance()->mainLoop(); };
    // The last row leaves its load pending and its result in the globals got and calls, which the
    // check after the next frame reads. got is still 'nothing' when createAsync returns, which
    // shows that the call is deferred.
    expectTable({
        {"return err(cc.Sprite3D.createAsync, cc.Sprite3D, 'm')",
         "cc.Sprite3D:createAsync has wrong number of arguments: 1, was expecting 3"},
        {"return err(cc.Sprite3D.createAsync, cc.Sprite3D, {}, function() end)",
         "cc.Sprite3D:createAsync has wrong number of arguments: 2, was expecting 3"},
        {"got, calls = 'nothing', 0 local before = ids() "
         "local r = cc.Sprite3D:createAsync('a.png', function(s) got, calls = s, calls + 1 end) "
         "return rawequal(r, cc.Sprite3D), got, ids() - before",
         "true, nothing, 1"},
    });
    nextFrame();
    expectTable({{"return tolua.type(got), calls, ids()", "cc.Sprite3D, 1, 0"}});
    // got is set to 'nothing' beforehand so that a handler called with nil can be told from one
    // that was not called. A failed load must still report, and must still give up its handler.
    run("got = 'nothing' cc.Sprite3D:createAsync('missing.c3b', 't.png', function(s) got = s end)");
    nextFrame();
    expectTable({{"return got, ids()", "nil, 0"}});
    // A handler that is no function: the load runs and reports to nothing.
    run("cc.Sprite3D:createAsync('a.png', 5)");
    nextFrame();
    EXPECT_EQ("Sprite3D::create(\"a.png\")", veng::CallRecorder::last());
    // Lets go of the last value the handlers stored.
    run("got = nil");
}

// An empty table is a complete request, with each field falling back to its default. A field that
// is present but unreadable is treated differently, as the second terrain shows.
TEST_F(Module3DAdditionsTest, TerrainsFromParameterTables) {
    expectTable({
        {"return err(cc.Terrain.create, cc.Terrain)",
         "cc.Terrain:create has wrong number of arguments: 0, was expecting 1\n "},
        {"return err(cc.Terrain.create, cc.Terrain, {}, 'x'), err(cc.Terrain.create, cc.Terrain, {}, 1, 2)",
         "invalid arguments in function 'lua_veng_3d_Terrain_create', "
         "cc.Terrain:create has wrong number of arguments: 3, was expecting 1\n "},
        {"t = cc.Terrain:create({}) return tolua.type(t)", "cc.Terrain"},
    });
    // Fetched as an engine pointer because the fields are checked in C++; the assertion stops the
    // test before a null pointer is used.
    auto* terrain = global<veng::Terrain>("t");
    ASSERT_NE(nullptr, terrain);
    const veng::Terrain::TerrainData& defaults = terrain->getTerrainData();
    EXPECT_EQ(32, defaults._chunkSize.width);
    EXPECT_EQ(32, defaults._chunkSize.height);
    EXPECT_FLOAT_EQ(2, defaults._mapHeight);
    EXPECT_FLOAT_EQ(0.1f, defaults._mapScale);
    EXPECT_EQ(0, defaults._detailMapAmount);
    EXPECT_FLOAT_EQ(1, defaults._skirtHeightRatio);
    EXPECT_EQ("", defaults._heightMapSrc);
    ASSERT_NE(nullptr, defaults._alphaMapSrc);
    EXPECT_STREQ("", defaults._alphaMapSrc);
    // This is the crack handling chosen when create gets no second argument.
    EXPECT_EQ(veng::Terrain::CrackFixedType::INCREASE_LOWER, terrain->getCrackFixedType());

    // Five detail maps: the fifth has no place and is left out.
    run("t = cc.Terrain:create({_chunkSize = {width = 16, height = 8}, _heightMapSrc = 'h.png', "
        "_alphaMapSrc = 12, _detailMaps = {{_detailMapSrc = 'd1', _detailMapSize = 20}, 5, "
        "{_detailMapSrc = 'd3'}, {}, {_detailMapSrc = 'd5'}}, _mapHeight = 'x', _mapScale = 3, "
        "_detailMapAmount = 2.9, _skirtHeightRatio = 0.5}, 0) collectgarbage()");
    // t now names another terrain, so the pointer is fetched again. The earlier reference to the
    // defaults belongs to the first terrain and says nothing about this one.
    terrain = global<veng::Terrain>("t");
    ASSERT_NE(nullptr, terrain);
    const veng::Terrain::TerrainData& data = terrain->getTerrainData();
    EXPECT_EQ(16, data._chunkSize.width);
    EXPECT_EQ(8, data._chunkSize.height);
    EXPECT_EQ("h.png", data._heightMapSrc);
    // The number 12 is accepted as text. The snippet collected garbage before this check, so the
    // terrain must hold its own copy of the characters and not a pointer into a Lua string.
    EXPECT_STREQ("12", data._alphaMapSrc);
    EXPECT_EQ("d1", data._detailMaps[0]._detailMapSrc);
    EXPECT_FLOAT_EQ(20, data._detailMaps[0]._detailMapSize);
    // An entry that is no table keeps its place and its defaults. Places are not closed up, so the
    // third entry, d3, is still found at index 2.
    EXPECT_EQ("", data._detailMaps[1]._detailMapSrc);
    EXPECT_EQ("d3", data._detailMaps[2]._detailMapSrc);
    // A detail map without a size gets 0, unlike the terrain's own missing fields, which get
    // non-zero defaults such as the chunk size.
    EXPECT_FLOAT_EQ(0, data._detailMaps[2]._detailMapSize);
    EXPECT_EQ("", data._detailMaps[3]._detailMapSrc);
    // 'x' does not read as a number and gives 0, not the default of 2 that a missing field would
    // get.
    EXPECT_FLOAT_EQ(0, data._mapHeight);
    EXPECT_FLOAT_EQ(3, data._mapScale);
    // The fraction is cut off and not rounded, so 2.9 becomes 2.
    EXPECT_EQ(2, data._detailMapAmount);
    EXPECT_FLOAT_EQ(0.5f, data._skirtHeightRatio);
    // The second argument of create was 0, which selects SKIRT in place of the default.
    EXPECT_EQ(veng::Terrain::CrackFixedType::SKIRT, terrain->getCrackFixedType());

    // A table after the two numbers asks for the surface normal, which then comes back as a second
    // value; without it only the height is returned. After a point table only nil is accepted in
    // that place, and a table there is refused with the count message although two arguments were
    // given.
    expectTable({
        {"return t:getHeight(3, 4)", "0"},
        {"local h, n = t:getHeight(3, 4, {}) return h, v(n)", "0, 0 1 0"},
        {"return t:getHeight({x = 1}), select('#', t:getHeight({x = 1}, nil))", "0, 1"},
        {"return err(t.getHeight, t), err(t.getHeight, t, {x = 1}, {}), err(t.getHeight, t, 'a')",
         "cc.Terrain:getHeight has wrong number of arguments: 0, was expecting 2 \n, "
         "cc.Terrain:getHeight has wrong number of arguments: 2, was expecting 2 \n, "
         "cc.Terrain:getHeight has wrong number of arguments: 1, was expecting 2 \n"},
    });
    // Run again on its own so that the last recorded call is known to be this one. The missing y
    // reads as 0, and with no normal asked for the engine gets a null pointer.
    run("t:getHeight({x = 1})");
    EXPECT_EQ("Terrain::getHeight(1, 0, null)", veng::CallRecorder::last());
    run("t = nil");
}

// A bundle that yields no triangles gives an empty table and not nil, so scripts can take its
// length without a check. A path that is not a string is an error.
TEST_F(Module3DAdditionsTest, BundleTrianglesList) {
    expectTable({
        {"local list = cc.Bundle3D:getTrianglesList('a.png') return type(list), #list", "table, 0"},
        {"return err(cc.Bundle3D.getTrianglesList, cc.Bundle3D, {})",
         "invalid arguments in function 'lua_veng_3d_Bundle3D_getTrianglesList'"},
        {"return err(cc.Bundle3D.getTrianglesList, cc.Bundle3D)",
         "cc.Bundle3D:getTrianglesList has wrong number of arguments: 0, was expecting 1\n "},
    });
}

}  // namespace

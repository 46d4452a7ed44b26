// The grids and grid actions from Lua: their argument lists and messages,
// what the grids and effects keep, grid actions running in a sequence, and
// the registration of every class of the three groups.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "bindings/auto/core/actions_ease.h"
#include "bindings/auto/core/grid_actions.h"
#include "bindings/auto/core/grid_effects.h"
#include "bindings/auto/core/grids.h"
#include "bindings/auto/core/node.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/GridActions.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// The prelude is Lua text set ahead of a test's scripts. Its size, node, wh and xy are locals, so
// a script sees them only because it is compiled in one chunk with this text. Values that a later
// run or the C++ side needs are therefore set as globals, as short, effects and pairsOf are below.
// wh and xy turn a size or a point into two numbers with a space between, so {width = 4, height =
// 3} appears in an expected text as "4 3".
const char* kGridPrelude = BINDINGS_TEST_PLAY_ACTION BINDINGS_TEST_CLASSES_BELOW
    "local size = {width = 4, height = 3}\n"
    "local node = cc.Node:create()\n"
    "local function wh(s) return s.width .. ' ' .. s.height end\n"
    "local function xy(v) return v.x .. ' ' .. v.y end\n";

// Hands the grid prelude to the shared Lua fixture, whose expectTable, run and global do the work
// in the tests below.
class GridBindingsTest : public bindings_test::LuaCallTest {
protected:
    GridBindingsTest() : LuaCallTest(kGridPrelude) {}
};

// The first half of the effects, tested from Lua in a table and then from C++ for what a script
// cannot read back. The two halves share no state, because the second part makes its own effects
// as globals.
TEST_F(GridBindingsTest, GridsAndTheFirstEffects) {
    // A row is a script and its results joined by ", ", and err yields the text of the error that
    // a call raises. Texts must match to the last character: some end in " \n", others in "\n ". A
    // value of the wrong type can still be reported as a count, as in "3, was expecting 3" when a
    // node stands where Grid3D takes a texture. JumpTiles3D, which has one list, names the
    // function instead. The fade-outs' 0.015625 is 1/64, which a float holds exactly, so it prints
    // without rounding.
    expectTable({
        // Grids: the size alone, or size, texture and flag; no other list.
        {"local g = cc.GridBase:create({width = 4, height = 3}) return tolua.type(g), wh(g:getGridSize())",
         "cc.GridBase, 4 3"},
        {"return err(cc.GridBase.create, cc.GridBase, size, nil)",
         "cc.GridBase:create has wrong number of arguments: 2, was expecting 3"},
        {"return err(cc.Grid3D.create, cc.Grid3D, size, node, false)",
         "cc.Grid3D:create has wrong number of arguments: 3, was expecting 3"},
        {"local g = cc.Grid3D:create(size, nil, true) return tolua.type(g), g:isTextureFlipped(), "
         "wh(g:getGridSize())",
         "cc.Grid3D, true, 4 3"},
        {"local g = cc.GridBase:create(size) return err(g.initWithSize, g, size, 1)",
         "cc.GridBase:initWithSize has wrong number of arguments: 2, was expecting 3 \n"},
        {"local g = cc.Grid3D:new() return g:initWithSize({width = 2, height = 5}), wh(g:getGridSize()), "
         "g:initWithSize({width = 0, height = 5}), cc.GridBase:create({width = 3})",
         "true, 2 5, false, nil"},
        {"local g = cc.GridBase:create(size) g:setStep({x = 8, y = 6}) g:setActive(true) g:setReuseGrid(2) "
         "g:reuse() "
         "g:setTextureFlipped(true) g:beforeDraw() g:blit() "
         "return xy(g:getStep()), g:isActive(), g:getReuseGrid(), g:isTextureFlipped(), "
         "rawequal(g:afterDraw(nil), g)",
         "8 6, true, 1, true, true"},
        {"return cc.GridBase.new, cc.GridAction.new, cc.TiledGrid3D:create(size).getNeedDepthTestForBlit",
         "nil, nil, nil"},
        // Effects with the duration, the grid size and their parameters.
        {"return err(cc.JumpTiles3D.create, cc.JumpTiles3D, 2, {width = 15, height = 10}, 2)",
         "cc.JumpTiles3D:create has wrong number of arguments: 3, was expecting 4\n "},
        {"local j = cc.JumpTiles3D:create(2, {width = 15, height = 10}, 2, 30) "
         "return tolua.type(j), j:getDuration(), j:getAmplitude(), j:getAmplitudeRate()",
         "cc.JumpTiles3D, 2, 30, 1"},
        {"return err(cc.JumpTiles3D.create, cc.JumpTiles3D, 2, size, 'x', 30)",
         "invalid arguments in function 'lua_veng_JumpTiles3D_create'"},
        {"return err(cc.FlipX3D.create, cc.FlipX3D, 2, size)",
         "cc.FlipX3D:create has wrong number of arguments: 2, was expecting 1\n "},
        {"local f = cc.FlipX3D:new() return cc.FlipX3D:create(2):getDuration(), "
         "cc.FlipY3D:create(3):getDuration(), "
         "f:initWithSize({width = 2, height = 1}, 1), f:initWithSize({width = 1, height = 1}, 4), "
         "f:getDuration()",
         "2, 3, false, true, 4"},
        {"return rawget(cc.FlipY3D, 'initWithDuration'), rawget(cc.FadeOutBLTiles, 'initWithDuration'), "
         "tolua.type(cc.FadeOutDownTiles:create(1, size))",
         "nil, nil, cc.FadeOutDownTiles"},
        // The grid appears when the action starts, of its branch's kind.
        {"local l = cc.Lens3D:create(1, size, {x = 5, y = 6}, 10) local before = l:getGrid() "
         "l:startWithTarget(node) "
         "return before, tolua.type(l:getGrid()), wh(l:getGrid():getGridSize())",
         "nil, cc.Grid3D, 4 3"},
        {"local t = cc.FadeOutUpTiles:create(1, size) t:startWithTarget(node) return tolua.type(t:getGrid())",
         "cc.TiledGrid3D"},
        {"local l = cc.Lens3D:create(1, size, {x = 5, y = 6}, 10) l:setLensEffect(0.5) local p = "
         "xy(l:getPosition()) "
         "l:setPosition({x = 1}) return p, xy(l:getPosition()), l:getLensEffect(), "
         "rawequal(l:setConcave(true), l)",
         "5 6, 1 0, 0.5, true"},
        {"local q = cc.Liquid:create(1, size, 4, 2.5) q:setAmplitudeRate(0.5) return q:getAmplitude(), "
         "q:getAmplitudeRate()",
         "2.5, 0.5"},
        // The fade-outs answer how far a tile still shows.
        {"local t = cc.FadeOutTRTiles:create(1, {width = 4, height = 4}) "
         "return t:testFunc({width = 1, height = 1}, 0.5), t:testFunc({width = 1, height = 1}, 0)",
         "0.015625, 1"},
        {"return cc.FadeOutUpTiles:create(1, {width = 4, height = 4}):testFunc({width = 0, height = 1}, 0.5)",
         "0.015625"},
        {"return err(cc.FadeOutTRTiles:create(1, size).testFunc, cc.FadeOutTRTiles:create(1, size), {width = "
         "1}, 'x')",
         "invalid arguments in function 'lua_veng_FadeOutTRTiles_testFunc'"},
        // A grid action lasts its duration in a sequence.
        {"local s = cc.Sequence:new() s:initWithTwoActions(cc.Waves3D:create(0.5, size, 2, 3), "
         "cc.MoveBy:create(0.5, {x = 7})) return s:getDuration(), play(s):getPositionX()",
         "1, 7"},
    });
    // These effects are globals because the checks below fetch them by name. run answers an empty
    // text when the script neither fails nor returns anything, and the ASSERT stops the test
    // before a missing global is used. The call through cc.GridAction names the base class's
    // initWithDuration directly, with the effect passed as self.
    ASSERT_EQ("", run("short = cc.Liquid:new() short:initWithDuration(3, {width = 4}, 1, 1)\n"
                      "plain = cc.FadeOutTRTiles:create(1, size) cc.GridAction.initWithDuration(plain, 2, "
                      "{height = 9})\n"
                      "tiles = cc.FadeOutTRTiles:create(1, size) tiles:turnOffTile({x = 1, y = 2}) "
                      "tiles:turnOffTile({x = 3}) tiles:turnOnTile({x = 3, y = 0}) "
                      // Positions no int can hold name no tile.
                      "tiles:turnOffTile({x = 0/0, y = 1}) tiles:turnOffTile({x = 1e30, y = -1e30})"));
    // A field missing from a size table reads as 0: {width = 4} gives 4 by 0 here, and {height =
    // 9} gives 0 by 9 for plain.
    EXPECT_EQ(veng::Size(4, 0), global<veng::Liquid>("short")->getGridSize());
    EXPECT_EQ(3.0f, global<veng::Liquid>("short")->getDuration());
    EXPECT_EQ(veng::Size(0, 9), global<veng::FadeOutTRTiles>("plain")->getGridSize());
    // Tile (1, 2) was turned off and left so. Tile (3, 0) was turned off through {x = 3}, whose
    // missing y reads as 0, and then on again, so the next check also shows that both spellings
    // name one tile.
    EXPECT_TRUE(global<veng::FadeOutTRTiles>("tiles")->isTileOff(veng::Vec2(1, 2)));
    EXPECT_FALSE(global<veng::FadeOutTRTiles>("tiles")->isTileOff(veng::Vec2(3, 0)));
    // In C++, turning a NaN or a float beyond the range of int into an int is undefined, so such
    // positions have to be refused before they become an index. Both were passed to turnOffTile
    // above, and asking for them afterwards must still answer false.
    EXPECT_FALSE(global<veng::FadeOutTRTiles>("tiles")->isTileOff(veng::Vec2(NAN, 1)));
    EXPECT_FALSE(global<veng::FadeOutTRTiles>("tiles")->isTileOff(veng::Vec2(1e30f, -1e30f)));
}

// The remaining effects, in the same two parts: rows for what Lua reads, then globals for the
// seed, the split sizes and the wave directions, which are read through the engine's getters.
TEST_F(GridBindingsTest, TiledGridAndTheOtherEffects) {
    // A setter replaces the whole point: Twirl starts at {x = 1, y = 2}, and setPosition({y = 8})
    // leaves "0 8", not "1 8". A shuffle's delta is zero until the action starts. After that the
    // tile in column 3 of four can land in columns 0 to 3, so its delta lies between 0 - 3 = -3
    // and 3 - 3 = 0; the row tests that range because the exact column depends on the shuffle.
    // Column 9 lies outside the grid and answers "0 0".
    expectTable({
        {"return tolua.type(cc.TiledGrid3D:create(size)), tolua.type(cc.TiledGrid3D:new())",
         "cc.TiledGrid3D, cc.TiledGrid3D"},
        {"return err(cc.TiledGrid3D.create, cc.TiledGrid3D, size, 'x', true)",
         "cc.TiledGrid3D:create has wrong number of arguments: 3, was expecting 3"},
        {"return err(cc.TurnOffTiles.create, cc.TurnOffTiles, 1)",
         "cc.TurnOffTiles:create has wrong number of arguments: 1, was expecting 2"},
        {"return err(cc.TurnOffTiles.create, cc.TurnOffTiles, 1, size, 'x')",
         "cc.TurnOffTiles:create has wrong number of arguments: 3, was expecting 2"},
        {"local t = cc.TurnOffTiles:new() return err(t.initWithDuration, t, 1, size)",
         "cc.TurnOffTiles:initWithDuration has wrong number of arguments: 2, was expecting 3 \n"},
        {"local t = cc.TurnOffTiles:new() return t:initWithDuration(2, size, 4), t:getDuration()", "true, 2"},
        {"local s = cc.SplitCols:create(1, 5) return tolua.type(s), s:getDuration()", "cc.SplitCols, 1"},
        {"return err(cc.SplitCols.create, cc.SplitCols, 1, size, 5)",
         "cc.SplitCols:create has wrong number of arguments: 3, was expecting 2\n "},
        {"return err(cc.Waves.create, cc.Waves, 1, size, 2, 5, true, 'x')",
         "invalid arguments in function 'lua_veng_Waves_create'"},
        {"return cc.PageTurn3D.new, tolua.type(cc.PageTurn3D:create(1, size)), cc.PageTurn3D:create(1, "
         "size):getDuration()",
         "nil, cc.PageTurn3D, 1"},
        {"local r = cc.Ripple3D:create(1, size, {x = 2, y = 3}, 4, 5, 6) r:setAmplitudeRate(0.25) "
         "return xy(r:getPosition()), r:getAmplitude(), r:getAmplitudeRate()",
         "2 3, 6, 0.25"},
        {"local t = cc.Twirl:create(1, size, {x = 1, y = 2}, 3, 4) t:setPosition({y = 8}) "
         "return xy(t:getPosition()), t:getAmplitude()",
         "0 8, 4"},
        {"return err(cc.Twirl.create, cc.Twirl, 1, size, 7, 3, 4)",
         "invalid arguments in function 'lua_veng_Twirl_create'"},
        {"return tolua.type(cc.ShakyTiles3D:create(1, size, 2, true)), cc.Shaky3D:new():initWithDuration(1, "
         "size, -3, false)",
         "cc.ShakyTiles3D, true"},
        {"return cc.ShatteredTiles3D:create(1.5, size, 2, true):getDuration(), cc.WavesTiles3D:create(1, "
         "size, 2, 3):getAmplitude()",
         "1.5, 3"},
        // A missing height reads as 0: on a grid one tile high, no tile
        // moves up or down.
        {"local s = cc.ShuffleTiles:create(1, {width = 4, height = 1}, 7) local before = "
         "wh(s:getDelta({width = 3})) "
         "s:startWithTarget(node) local d = s:getDelta({width = 3}) "
         "return before, d.height, d.width >= -3 and d.width <= 0",
         "0 0, 0, true"},
        {"local s = cc.ShuffleTiles:create(1, size, 1) s:startWithTarget(node) return wh(s:getDelta({width = "
         "9, height = 1}))",
         "0 0"},
    });
    // The pairs differ in what they leave out: plain gives no seed and seeded gives 25, while
    // waves passes an explicit nil as its last flag, which must read as false and not be refused.
    ASSERT_EQ("", run("plain = cc.TurnOffTiles:create(1, {width = 8, height = 6})\n"
                      "seeded = cc.TurnOffTiles:create(1, size, 25)\n"
                      "cols = cc.SplitCols:create(1, 5) rows = cc.SplitRows:create(1, 6)\n"
                      "waves = cc.Waves:create(1, size, 2, 5, true, nil)"));
    // Without a seed argument the effect keeps seed 0.
    EXPECT_EQ(0u, global<veng::TurnOffTiles>("plain")->getSeed());
    EXPECT_EQ(veng::Size(8, 6), global<veng::TurnOffTiles>("plain")->getGridSize());
    EXPECT_EQ(25u, global<veng::TurnOffTiles>("seeded")->getSeed());
    // The splits take a count instead of a size: five columns make a grid of 5 by 1, and six rows
    // make one of 1 by 6.
    EXPECT_EQ(veng::Size(5, 1), global<veng::SplitCols>("cols")->getGridSize());
    EXPECT_EQ(veng::Size(1, 6), global<veng::SplitRows>("rows")->getGridSize());
    // The two flags are told apart by giving them different values, true and then nil; swapped
    // flags would fail both checks.
    EXPECT_TRUE(global<veng::Waves>("waves")->isHorizontal());
    EXPECT_FALSE(global<veng::Waves>("waves")->isVertical());
    EXPECT_EQ(5.0f, global<veng::Waves>("waves")->getAmplitude());
}

// Every grid effect a script can make, found among the registered classes
// (those below cc.GridAction with a creator), made with parameters of its
// own, then given others through its setters where it has them.
const char* kEveryEffect = R"(
local makers = {
  FadeOutTRTiles = function() return cc.FadeOutTRTiles:create(0.5, size) end,
  FadeOutBLTiles = function() return cc.FadeOutBLTiles:create(0.5, size) end,
  FadeOutUpTiles = function() return cc.FadeOutUpTiles:create(0.5, size) end,
  FadeOutDownTiles = function() return cc.FadeOutDownTiles:create(0.5, size) end,
  FlipX3D = function() return cc.FlipX3D:create(0.5) end,
  FlipY3D = function() return cc.FlipY3D:create(0.5) end,
  JumpTiles3D = function() return cc.JumpTiles3D:create(0.5, size, 3, 12) end,
  Lens3D = function() return cc.Lens3D:create(0.5, size, {x = 5, y = 6}, 10) end,
  Liquid = function() return cc.Liquid:create(0.5, size, 4, 2.5) end,
  PageTurn3D = function() return cc.PageTurn3D:create(0.5, size) end,
  Ripple3D = function() return cc.Ripple3D:create(0.5, size, {x = 2, y = 3}, 4, 5, 6) end,
  Shaky3D = function() return cc.Shaky3D:create(0.5, size, 3, true) end,
  ShakyTiles3D = function() return cc.ShakyTiles3D:create(0.5, size, 3, true) end,
  ShatteredTiles3D = function() return cc.ShatteredTiles3D:create(0.5, size, 3, true) end,
  ShuffleTiles = function() return cc.ShuffleTiles:create(0.5, size, 7) end,
  SplitCols = function() return cc.SplitCols:create(0.5, 5) end,
  SplitRows = function() return cc.SplitRows:create(0.5, 6) end,
  TurnOffTiles = function() return cc.TurnOffTiles:create(0.5, size, 25) end,
  Twirl = function() return cc.Twirl:create(0.5, size, {x = 1, y = 2}, 3, 4) end,
  Waves = function() return cc.Waves:create(0.5, size, 2, 5, true, false) end,
  Waves3D = function() return cc.Waves3D:create(0.5, size, 2, 3) end,
  WavesTiles3D = function() return cc.WavesTiles3D:create(0.5, size, 2, 3) end,
}
effects = classesBelow('cc.GridAction', 'create')
function makeEffect(name)
  local maker = makers[name:sub(4)]
  if not maker then error('no maker for ' .. name) end
  local a = maker()
  a:setAmplitudeRate(0.25)
  if a.setAmplitude then a:setAmplitude(7.5) end
  if a.setPosition then a:setPosition({x = 3, y = 1}) end
  if a.setLensEffect then a:setLensEffect(0.4) a:setConcave(true) end
  if a.turnOffTile then a:turnOffTile({x = 1, y = 2}) a:turnOffTile({x = 3, y = 0}) end
  return a
end
-- What Lua reads of an effect: its parameters, its run and its grid.
function effectState(a)
  local g = a:getGrid()
  local s = {tolua.type(a), a:getDuration(), a:getElapsed(), tostring(a:isDone()), a:getAmplitudeRate(),
             g and (tolua.type(g) .. ' ' .. wh(g:getGridSize()) .. ' ' .. tostring(g:isActive())) or 'no grid'}
  if a.getAmplitude then s[#s + 1] = a:getAmplitude() end
  if a.getPosition then s[#s + 1] = xy(a:getPosition()) end
  if a.getLensEffect then s[#s + 1] = a:getLensEffect() end
  if a.testFunc then s[#s + 1] = a:testFunc({width = 1, height = 2}, 0.5) end
  if a.getDelta then
    for x = 0, 3 do for y = 0, 2 do s[#s + 1] = wh(a:getDelta({width = x, height = y})) end end
  end
  return table.concat(s, ', ')
end
)";

// What the engine keeps of an effect beyond what Lua reads.
std::string parametersOf(const veng::Action* action) {
    // The parameters are gathered into one text so that an original and its clone are compared by
    // a single equality, and a failure prints both sets of values.
    std::ostringstream out;
    // The cast also answers null for a null action, so a null pointer gives the fixed text below.
    // Two nulls would compare equal, which is why the caller tests its pointers first.
    const auto* grid = dynamic_cast<const veng::GridAction*>(action);
    if (!grid) return "not a grid action";
    // typeid of the dereferenced pointer names the class of the object itself, not GridAction, so
    // a clone made as a base class gives a different text even when its numbers agree.
    out << typeid(*grid).name() << " size " << grid->getGridSize().width << 'x' << grid->getGridSize().height;
    // Tiled effects also carry which tiles are off, which makeEffect changes through turnOffTile
    // where Lua has it.
    if (const auto* tiled = dynamic_cast<const veng::TiledGrid3DAction*>(grid)) {
        out << " off";
        // The scan covers 5 by 4 positions, one column and one row more than the 4 by 3 size most
        // makers use. x is the outer loop, so tile (1, 2) is written before tile (3, 0).
        for (int x = 0; x < 5; ++x)
            for (int y = 0; y < 4; ++y)
                if (tiled->isTileOff(veng::Vec2(x, y))) out << ' ' << x << ',' << y;
    }
    // The parameter is auto because these effects get getWaves and getAmplitude from their own
    // classes, not from GridAction. The lambda is built anew for the type of pointer it is given,
    // and a null pointer writes nothing.
    const auto waves = [&](const auto* effect) {
        if (effect) out << " waves " << effect->getWaves() << " amplitude " << effect->getAmplitude();
    };
    // A cast to a class the effect does not have gives null, so of these seven calls just the one
    // for its own class writes. A new effect with waves needs a line here, or a clone that loses
    // its waves would go unnoticed.
    waves(dynamic_cast<const veng::JumpTiles3D*>(grid));
    waves(dynamic_cast<const veng::Liquid*>(grid));
    waves(dynamic_cast<const veng::Ripple3D*>(grid));
    waves(dynamic_cast<const veng::Twirl*>(grid));
    waves(dynamic_cast<const veng::Waves*>(grid));
    waves(dynamic_cast<const veng::Waves3D*>(grid));
    waves(dynamic_cast<const veng::WavesTiles3D*>(grid));
    // Works as waves does, for the three shaking effects. The flag prints as a digit: an effect
    // made with range 3 and true gives " range 3 z 1".
    const auto shake = [&](const auto* effect) {
        if (effect) out << " range " << effect->getRange() << " z " << effect->getShakeZ();
    };
    shake(dynamic_cast<const veng::Shaky3D*>(grid));
    shake(dynamic_cast<const veng::ShakyTiles3D*>(grid));
    shake(dynamic_cast<const veng::ShatteredTiles3D*>(grid));
    // makeEffect has changed the values the lens was created with, so the text reads " radius 10
    // effect 0.4 concave 1 at 3,1" and not the position (5, 6) given to create. A clone that fell
    // back on the creation values would differ.
    if (const auto* lens = dynamic_cast<const veng::Lens3D*>(grid))
        out << " radius " << lens->getRadius() << " effect " << lens->getLensEffect() << " concave "
            << lens->isConcave() << " at " << lens->getPosition().x << ',' << lens->getPosition().y;
    // A ripple has already written its waves and amplitude above; this adds the two parameters
    // that the shared lambda does not cover.
    if (const auto* ripple = dynamic_cast<const veng::Ripple3D*>(grid))
        out << " radius " << ripple->getRadius() << " at " << ripple->getPosition().x << ','
            << ripple->getPosition().y;
    // Like the ripple, a twirl adds its position to the wave text written above.
    if (const auto* twirl = dynamic_cast<const veng::Twirl*>(grid))
        out << " at " << twirl->getPosition().x << ',' << twirl->getPosition().y;
    // The directions are written separately because Waves alone among the wave effects has them.
    if (const auto* w = dynamic_cast<const veng::Waves*>(grid))
        out << " horizontal " << w->isHorizontal() << " vertical " << w->isVertical();
    // The maker passes seed 25, so a clone that lost it would show another number here, although
    // Lua has nothing to read it with.
    if (const auto* off = dynamic_cast<const veng::TurnOffTiles*>(grid)) out << " seed " << off->getSeed();
    return out.str();
}

// A clone of every effect keeps the class and every parameter, and has no
// grid of its own until it starts; run side by side with its original on
// nodes of the running scene, it reads as the original does frame by frame
// (elapsed time, grid, the tiles a shuffle moves) and makes its own grid.
TEST_F(GridBindingsTest, EveryEffectClonesWithItsParametersAndRunsAsItsOriginal) {
    // Must come first: the scripts below add their nodes to scene, and the actions advance only
    // while that scene runs.
    pushRunningScene();
    // Defines the globals effects, makeEffect and effectState. The makers table is a local that
    // makeEffect keeps hold of; name:sub(4) drops "cc.", so "cc.Waves" looks up Waves. An effect
    // registered without a maker raises an error, so a new class cannot slip past this test.
    ASSERT_EQ("", run(kEveryEffect));
    // The 22 found classes match the 22 makers. The two names show that the search reaches a class
    // with nothing below it, cc.Waves, as well as one that other effects derive from,
    // cc.FadeOutTRTiles.
    EXPECT_EQ("22, cc.Waves, cc.FadeOutTRTiles",
              run("local has = {} for _, n in ipairs(effects) do has[n] = n end "
                  "return #effects, has['cc.Waves'], has['cc.FadeOutTRTiles']"));
    // The clone is taken after makeEffect has used the setters, so it has to copy the present
    // values. Both objects are retained because they must outlive this script and the frames
    // stepped below; the releases at the end of the test balance this.
    ASSERT_EQ("", run("pairsOf = {}\n"
                      "for _, name in ipairs(effects) do\n"
                      "  local a = makeEffect(name) local c = a:clone()\n"
                      "  if not c then error('no clone of ' .. name) end\n"
                      "  a:retain() c:retain()\n"
                      "  pairsOf[#pairsOf + 1] = {name = name, original = a, clone = c}\n"
                      "end"));
    // The engine's parameters, pair by pair.
    lua_getglobal(L, "pairsOf");
    // The table stays on the Lua stack during the loop, and its length is read once.
    const int count = static_cast<int>(lua_objlen(L, -1));
    EXPECT_EQ(22, count);
    // Lua arrays count from 1, hence the bounds.
    for (int i = 1; i <= count; ++i) {
        // This pushes the pair above pairsOf. After original is pushed in turn, the pair is at -2,
        // which is why the second lua_getfield uses another index than the first.
        lua_rawgeti(L, -1, i);
        lua_getfield(L, -1, "original");
        lua_getfield(L, -2, "clone");
        // With both fields pushed, the original lies at -2 and the clone on top at -1.
        const auto* original = static_cast<const veng::Action*>(tolua_tousertype(L, -2, nullptr));
        const auto* clone = static_cast<const veng::Action*>(tolua_tousertype(L, -1, nullptr));
        // Without these two checks, a pair of null pointers would give the same text in
        // parametersOf and pass as equal.
        ASSERT_NE(nullptr, original);
        ASSERT_NE(nullptr, clone);
        // A clone that returned the original itself would match in every parameter, so the two
        // addresses must differ.
        EXPECT_NE(original, clone);
        EXPECT_EQ(parametersOf(original), parametersOf(clone));
        // Removes the clone, the original and the pair, which leaves pairsOf on top for the next
        // lua_rawgeti.
        lua_pop(L, 3);
    }
    // Takes pairsOf off again, so the stack is as it was before the loop.
    lua_pop(L, 1);
    // compare answers one line for each pair that differs, with the moment and both states, and an
    // empty text when they agree. It goes through all pairs before answering, so one failure shows
    // every effect concerned.
    ASSERT_EQ("", run("function compare(when)\n"
                      "  local wrong = {}\n"
                      "  for _, p in ipairs(pairsOf) do\n"
                      "    local a, c = effectState(p.original), effectState(p.clone)\n"
                      "    if a ~= c then wrong[#wrong + 1] = when .. ': ' .. a .. ' | ' .. c end\n"
                      "  end\n"
                      "  return table.concat(wrong, '\\n')\n"
                      "end"));
    // Before anything runs, both sides must read the same, including "no grid".
    EXPECT_EQ("", run("return compare('made')"));
    // The original and the clone get separate nodes, so the two runs are compared without sharing
    // a target.
    ASSERT_EQ("", run("for _, p in ipairs(pairsOf) do\n"
                      "  for _, kind in ipairs({'original', 'clone'}) do\n"
                      "    local n = cc.Node:create() scene:addChild(n) n:runAction(p[kind])\n"
                      "  end\n"
                      "end"));
    // Frames of 1/16 s: the effects last half a second and end in the ninth.
    for (int frame = 1; frame <= 10; ++frame) {
        test_support::stepFrames(1, 1.0f / 16);
        // The frame number goes into the label, so a failure tells when the two runs parted.
        EXPECT_EQ("", run("return compare('frame " + std::to_string(frame) + "')"));
    }
    // rawequal is true for two nils as well, so a count of 0 shows both that no grid is shared and
    // that no pair lacks a grid on both sides. done looks at the clones alone; the originals are
    // covered by the comparison above, which includes isDone.
    EXPECT_EQ("0, true, true",
              run("local shared, done = 0, true for _, p in ipairs(pairsOf) do\n"
                  "  if rawequal(p.original:getGrid(), p.clone:getGrid()) then shared = shared + 1 end\n"
                  "  done = done and p.clone:isDone()\n"
                  "end\n"
                  "local s = pairsOf[1].clone:getGrid()\n"
                  "return shared, done, s ~= nil"));
    // Balances the two retains of each pair, then drops the table so that Lua no longer refers to
    // them.
    ASSERT_EQ("",
              run("for _, p in ipairs(pairsOf) do p.original:release() p.clone:release() end pairsOf = nil"));
}

// Every class of the ease, grid and grid action groups is in both type-name
// maps under its Lua name, with its direct Lua base.
TEST_F(GridBindingsTest, ClassesRegisterUnderTheirBases) {
// The type and its Lua name come from the same word, so they cannot differ by a slip of typing:
// REGISTERED(EaseIn, EaseRateAction) gives typeid(veng::EaseIn), "EaseIn" and "EaseRateAction".
#define REGISTERED(Name, Base) \
    { typeid(veng::Name), #Name, #Base }
    // The second name is the nearest Lua base, not the root of the group: FadeOutDownTiles stands
    // under FadeOutUpTiles, which stands under FadeOutTRTiles. A class listed under a more distant
    // ancestor would be a different expectation.
    const std::vector<bindings_test::RegisteredClass> classes = {
        REGISTERED(ActionEase, ActionInterval),
        REGISTERED(EaseRateAction, ActionEase),
        REGISTERED(EaseElastic, ActionEase),
        REGISTERED(EaseBounce, ActionEase),
        REGISTERED(EaseIn, EaseRateAction),
        REGISTERED(EaseOut, EaseRateAction),
        REGISTERED(EaseInOut, EaseRateAction),
        REGISTERED(EaseExponentialIn, ActionEase),
        REGISTERED(EaseExponentialOut, ActionEase),
        REGISTERED(EaseExponentialInOut, ActionEase),
        REGISTERED(EaseSineIn, ActionEase),
        REGISTERED(EaseSineOut, ActionEase),
        REGISTERED(EaseSineInOut, ActionEase),
        REGISTERED(EaseElasticIn, EaseElastic),
        REGISTERED(EaseElasticOut, EaseElastic),
        REGISTERED(EaseElasticInOut, EaseElastic),
        REGISTERED(EaseBounceIn, EaseBounce),
        REGISTERED(EaseBounceOut, EaseBounce),
        REGISTERED(EaseBounceInOut, EaseBounce),
        REGISTERED(EaseBackIn, ActionEase),
        REGISTERED(EaseBackOut, ActionEase),
        REGISTERED(EaseBackInOut, ActionEase),
        REGISTERED(EaseBezierAction, ActionEase),
        REGISTERED(EaseQuadraticActionIn, ActionEase),
        REGISTERED(EaseQuadraticActionOut, ActionEase),
        REGISTERED(EaseQuadraticActionInOut, ActionEase),
        REGISTERED(EaseQuarticActionIn, ActionEase),
        REGISTERED(EaseQuarticActionOut, ActionEase),
        REGISTERED(EaseQuarticActionInOut, ActionEase),
        REGISTERED(EaseQuinticActionIn, ActionEase),
        REGISTERED(EaseQuinticActionOut, ActionEase),
        REGISTERED(EaseQuinticActionInOut, ActionEase),
        REGISTERED(EaseCircleActionIn, ActionEase),
        REGISTERED(EaseCircleActionOut, ActionEase),
        REGISTERED(EaseCircleActionInOut, ActionEase),
        REGISTERED(EaseCubicActionIn, ActionEase),
        REGISTERED(EaseCubicActionOut, ActionEase),
        REGISTERED(EaseCubicActionInOut, ActionEase),
        REGISTERED(GridBase, Ref),
        REGISTERED(Grid3D, GridBase),
        REGISTERED(TiledGrid3D, GridBase),
        REGISTERED(GridAction, ActionInterval),
        REGISTERED(Grid3DAction, GridAction),
        REGISTERED(TiledGrid3DAction, GridAction),
        REGISTERED(FadeOutTRTiles, TiledGrid3DAction),
        REGISTERED(FadeOutBLTiles, FadeOutTRTiles),
        REGISTERED(FadeOutUpTiles, FadeOutTRTiles),
        REGISTERED(FadeOutDownTiles, FadeOutUpTiles),
        REGISTERED(FlipX3D, Grid3DAction),
        REGISTERED(FlipY3D, FlipX3D),
        REGISTERED(JumpTiles3D, TiledGrid3DAction),
        REGISTERED(Lens3D, Grid3DAction),
        REGISTERED(Liquid, Grid3DAction),
        REGISTERED(PageTurn3D, Grid3DAction),
        REGISTERED(Ripple3D, Grid3DAction),
        REGISTERED(Shaky3D, Grid3DAction),
        REGISTERED(ShakyTiles3D, TiledGrid3DAction),
        REGISTERED(ShatteredTiles3D, TiledGrid3DAction),
        REGISTERED(ShuffleTiles, TiledGrid3DAction),
        REGISTERED(SplitCols, TiledGrid3DAction),
        REGISTERED(SplitRows, TiledGrid3DAction),
        REGISTERED(TurnOffTiles, TiledGrid3DAction),
        REGISTERED(Twirl, Grid3DAction),
        REGISTERED(Waves, Grid3DAction),
        REGISTERED(Waves3D, Grid3DAction),
        REGISTERED(WavesTiles3D, TiledGrid3DAction),
    };
#undef REGISTERED
    // 38 ease classes, 3 grids, 3 grid action bases and 22 effects make 66. The number has to
    // change together with the table, which guards against a row lost while editing.
    EXPECT_EQ(66u, classes.size());
    bindings_test::expectRegistered(L, classes);
}

}  // namespace

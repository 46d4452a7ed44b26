// The grids and grid actions from Lua: their argument lists and messages,
// what the grids and effects keep, grid actions running in a sequence, and
// the registration of every class of the three groups.
#include <gtest/gtest.h>

#include <cmath>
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

const char* kGridPrelude = BINDINGS_TEST_PLAY_ACTION
    "local size = {width = 4, height = 3}\n"
    "local node = cc.Node:create()\n"
    "local function wh(s) return s.width .. ' ' .. s.height end\n"
    "local function xy(v) return v.x .. ' ' .. v.y end\n";

class GridBindingsTest : public bindings_test::LuaCallTest {
protected:
    GridBindingsTest() : LuaCallTest(kGridPrelude) {}
};

TEST_F(GridBindingsTest, GridsAndTheFirstEffects) {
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
    ASSERT_EQ("", run("short = cc.Liquid:new() short:initWithDuration(3, {width = 4}, 1, 1)\n"
                      "plain = cc.FadeOutTRTiles:create(1, size) cc.GridAction.initWithDuration(plain, 2, "
                      "{height = 9})\n"
                      "tiles = cc.FadeOutTRTiles:create(1, size) tiles:turnOffTile({x = 1, y = 2}) "
                      "tiles:turnOffTile({x = 3}) tiles:turnOnTile({x = 3, y = 0}) "
                      // Positions no int can hold name no tile.
                      "tiles:turnOffTile({x = 0/0, y = 1}) tiles:turnOffTile({x = 1e30, y = -1e30})"));
    EXPECT_EQ(veng::Size(4, 0), global<veng::Liquid>("short")->getGridSize());
    EXPECT_EQ(3.0f, global<veng::Liquid>("short")->getDuration());
    EXPECT_EQ(veng::Size(0, 9), global<veng::FadeOutTRTiles>("plain")->getGridSize());
    EXPECT_TRUE(global<veng::FadeOutTRTiles>("tiles")->isTileOff(veng::Vec2(1, 2)));
    EXPECT_FALSE(global<veng::FadeOutTRTiles>("tiles")->isTileOff(veng::Vec2(3, 0)));
    EXPECT_FALSE(global<veng::FadeOutTRTiles>("tiles")->isTileOff(veng::Vec2(NAN, 1)));
    EXPECT_FALSE(global<veng::FadeOutTRTiles>("tiles")->isTileOff(veng::Vec2(1e30f, -1e30f)));
}

TEST_F(GridBindingsTest, TiledGridAndTheOtherEffects) {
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
    ASSERT_EQ("", run("plain = cc.TurnOffTiles:create(1, {width = 8, height = 6})\n"
                      "seeded = cc.TurnOffTiles:create(1, size, 25)\n"
                      "cols = cc.SplitCols:create(1, 5) rows = cc.SplitRows:create(1, 6)\n"
                      "waves = cc.Waves:create(1, size, 2, 5, true, nil)"));
    EXPECT_EQ(0u, global<veng::TurnOffTiles>("plain")->getSeed());
    EXPECT_EQ(veng::Size(8, 6), global<veng::TurnOffTiles>("plain")->getGridSize());
    EXPECT_EQ(25u, global<veng::TurnOffTiles>("seeded")->getSeed());
    EXPECT_EQ(veng::Size(5, 1), global<veng::SplitCols>("cols")->getGridSize());
    EXPECT_EQ(veng::Size(1, 6), global<veng::SplitRows>("rows")->getGridSize());
    EXPECT_TRUE(global<veng::Waves>("waves")->isHorizontal());
    EXPECT_FALSE(global<veng::Waves>("waves")->isVertical());
    EXPECT_EQ(5.0f, global<veng::Waves>("waves")->getAmplitude());
}

// Every class of the ease, grid and grid action groups is in both type-name
// maps under its Lua name, with its direct Lua base.
TEST_F(GridBindingsTest, ClassesRegisterUnderTheirBases) {
#define REGISTERED(Name, Base) \
    { typeid(veng::Name), #Name, #Base }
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
    EXPECT_EQ(66u, classes.size());
    bindings_test::expectRegistered(L, classes);
}

}  // namespace

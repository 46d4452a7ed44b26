// The To actions under eases whose curves go past their ends (back, elastic):
// each value follows from + (to - from) x curve beyond 0 and 1, and is the
// end value exactly at the end; opacity and colour channels stay within
// 0-255 and a progress timer's percentage within 0-100, whoever sets it.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/actions/EaseActions.h"
#include "engine/actions/ParameterActions.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

namespace {

// curveAt(ease, p) is the named ease's curve at p, read off a move by 1
// from 0 under it. Each row of `rows` names a To action: setup(n) gives a
// node its starting values, make() the action, read(n) the numbers it
// drives, said(c) the numbers from + (to - from) x c at a curve value c
// (from `from` and `to`, or a function of its own), `range` the bounds the
// numbers are held in. follow(ease, row) runs the eased action on a node of
// the running scene in 1/60 s frames beside the same ease of a move by 1
// on a probe, whose x is the curve, and compares read with said(curve)
// after every frame: "ok" once the run is over and the end is exact, or
// the first frame where they differ. The curve must have gone past 0 or 1.
const char* kToActionsOvershootPrelude =
    "local function curveAt(ease, p)\n"
    "  local n, e = cc.Node:create(), cc[ease]:create(cc.MoveBy:create(1, {x = 1, y = 0}))\n"
    "  e:startWithTarget(n) e:update(p)\n"
    "  return n:getPositionX()\n"
    "end\n"
    "local function bezier(x0, y0, c1x, c1y, c2x, c2y, ex, ey)\n"
    "  return function(p)\n"
    "    local u = 1 - p\n"
    "    local function at(a, b, c, d)\n"
    "      return u * u * u * a + 3 * p * u * u * b + 3 * p * p * u * c + p * p * p * d\n"
    "    end\n"
    "    return {at(x0, c1x, c2x, ex), at(y0, c1y, c2y, ey)}\n"
    "  end\n"
    "end\n"
    "local function timer() return cc.ProgressTimer:create(cc.Sprite:create()) end\n"
    "local function zoomable()\n"
    "  local v = cc.ScrollView:create() v:setMinScale(0.01) v:setMaxScale(10) return v\n"
    "end\n"
    "local bytes, percents = {0, 255}, {0, 100}\n"
    // Readers of the numbers the actions drive.
    "local function position(n) return {n:getPositionX(), n:getPositionY()} end\n"
    "local function position3D(n) local p = n:getPosition3D() return {p.x, p.y, p.z} end\n"
    "local function scale(n) return {n:getScaleX(), n:getScaleY(), n:getScaleZ()} end\n"
    "local function rotation(n) return {n:getRotation()} end\n"
    "local function skewRotation(n) return {n:getRotationSkewX(), n:getRotationSkewY()} end\n"
    "local function rotation3D(n) local r = n:getRotation3D() return {r.x, r.y, r.z} end\n"
    "local function skew(n) return {n:getSkewX(), n:getSkewY()} end\n"
    "local function percent(n) return {n:getPercentage()} end\n"
    "local function opacity(n) return {n:getOpacity()} end\n"
    "local function colour(n) local c = n:getColor() return {c.r, c.g, c.b} end\n"
    "rows = {\n"
    "  {name = 'MoveTo', setup = function(n) n:setPosition(10, 20) end,\n"
    "   make = function() return cc.MoveTo:create(1, {x = 50, y = -20}) end,\n"
    "   read = position, from = {10, 20}, to = {50, -20}},\n"
    "  {name = 'MoveTo 3D', setup = function(n) n:setPosition3D({x = 1, y = 2, z = 3}) end,\n"
    "   make = function() return cc.MoveTo:create(1, {x = 11, y = -8, z = 23}) end,\n"
    "   read = position3D, from = {1, 2, 3}, to = {11, -8, 23}},\n"
    "  {name = 'ScaleTo', make = function() return cc.ScaleTo:create(1, 2) end,\n"
    "   read = scale, from = {1, 1, 1}, to = {2, 2, 2}},\n"
    "  {name = 'ScaleTo x y', setup = function(n) n:setScaleX(0.5) end,\n"
    "   make = function() return cc.ScaleTo:create(1, 3, 0.25) end,\n"
    "   read = scale, from = {0.5, 1, 1}, to = {3, 0.25, 1}},\n"
    "  {name = 'ScaleBy', setup = function(n) n:setScale(1.5) end,\n"
    "   make = function() return cc.ScaleBy:create(1, 2) end,\n"
    "   read = scale, from = {1.5, 1.5, 1}, to = {3, 3, 2}},\n"
    "  {name = 'RotateTo', make = function() return cc.RotateTo:create(1, 90) end,\n"
    "   read = rotation, from = {0}, to = {90}},\n"
    // The shorter turn from 30 to 300 is -90: it ends at -60.
    "  {name = 'RotateTo the shorter turn', setup = function(n) n:setRotation(30) end,\n"
    "   make = function() return cc.RotateTo:create(1, 300) end,\n"
    "   read = rotation, from = {30}, to = {-60}},\n"
    "  {name = 'RotateTo skew', setup = function(n) n:setRotationSkewY(10) end,\n"
    "   make = function() return cc.RotateTo:create(1, 40, 70) end,\n"
    "   read = skewRotation, from = {0, 10}, to = {40, 70}},\n"
    "  {name = 'RotateTo 3D', make = function() return cc.RotateTo:create(1, {x = 10, y = -20, z = 30}) "
    "end,\n"
    "   read = rotation3D, from = {0, 0, 0}, to = {10, -20, 30}},\n"
    "  {name = 'SkewTo', setup = function(n) n:setSkewY(5) end,\n"
    "   make = function() return cc.SkewTo:create(1, 20, -10) end,\n"
    "   read = skew, from = {0, 5}, to = {20, -10}},\n"
    // Along the line it jumps over: the arcs rise from it.
    "  {name = 'JumpTo', setup = function(n) n:setPosition(4, 0) end,\n"
    "   make = function() return cc.JumpTo:create(1, {x = 44, y = 0}, 10, 2) end,\n"
    "   read = function(n) return {n:getPositionX()} end, from = {4}, to = {44}},\n"
    "  {name = 'BezierTo', setup = function(n) n:setPosition(8, 4) end,\n"
    "   make = function()\n"
    "     return cc.BezierTo:create(1, {{x = 8, y = 36}, {x = 40, y = 36}, {x = 40, y = 4}})\n"
    "   end,\n"
    "   read = position, said = bezier(8, 4, 8, 36, 40, 36, 40, 4), to = {40, 4}},\n"
    "  {name = 'ActionTween', node = zoomable,\n"
    "   make = function() return cc.ActionTween:create(1, 'zoomScale', 1, 3) end,\n"
    "   read = function(v) return {v:getZoomScale()} end, from = {1}, to = {3}},\n"
    "  {name = 'ProgressTo', node = timer, setup = function(n) n:setPercentage(20) end,\n"
    "   make = function() return cc.ProgressTo:create(1, 80) end,\n"
    "   read = percent, from = {20}, to = {80}, range = percents},\n"
    "  {name = 'ProgressTo the end', node = timer, setup = function(n) n:setPercentage(20) end,\n"
    "   make = function() return cc.ProgressTo:create(1, 100) end,\n"
    "   read = percent, from = {20}, to = {100}, range = percents},\n"
    "  {name = 'ProgressFromTo', node = timer,\n"
    "   make = function() return cc.ProgressFromTo:create(1, 90, 10) end,\n"
    "   read = percent, from = {90}, to = {10}, range = percents},\n"
    "  {name = 'ProgressFromTo the start', node = timer,\n"
    "   make = function() return cc.ProgressFromTo:create(1, 0, 60) end,\n"
    "   read = percent, from = {0}, to = {60}, range = percents},\n"
    "  {name = 'FadeTo', setup = function(n) n:setOpacity(50) end,\n"
    "   make = function() return cc.FadeTo:create(1, 200) end,\n"
    "   read = opacity, from = {50}, to = {200}, range = bytes},\n"
    "  {name = 'FadeIn', setup = function(n) n:setOpacity(0) end,\n"
    "   make = function() return cc.FadeIn:create(1) end,\n"
    "   read = opacity, from = {0}, to = {255}, range = bytes},\n"
    "  {name = 'FadeOut', make = function() return cc.FadeOut:create(1) end,\n"
    "   read = opacity, from = {255}, to = {0}, range = bytes},\n"
    "  {name = 'TintTo', setup = function(n) n:setColor({r = 0, g = 255, b = 64}) end,\n"
    "   make = function() return cc.TintTo:create(1, 255, 0, 128) end,\n"
    "   read = colour, from = {0, 255, 64}, to = {255, 0, 128}, range = bytes},\n"
    "}\n"
    "local function said(row, c)\n"
    "  local want = row.said and row.said(c) or {}\n"
    "  for i = 1, #row.to do\n"
    "    local v = want[i] or row.from[i] + (row.to[i] - row.from[i]) * c\n"
    "    if row.range then v = math.min(math.max(v, row.range[1]), row.range[2]) end\n"
    "    want[i] = v\n"
    "  end\n"
    "  return want\n"
    "end\n"
    // A byte is the value rounded; anything else within float rounding.
    "local function near(row, got, want)\n"
    "  if row.range == bytes then return math.abs(got - want) <= 0.51 end\n"
    "  return math.abs(got - want) <= 1e-4 * math.max(1, math.abs(want))\n"
    "end\n"
    "local function differs(row, got, want, exactly)\n"
    "  for i = 1, #want do\n"
    "    local same = got[i] and (exactly and got[i] == want[i] or not exactly and near(row, got[i], "
    "want[i]))\n"
    "    if not same then return true end\n"
    "  end\n"
    "  return false\n"
    "end\n"
    "local function show(list) return table.concat(list, ' ') end\n"
    "function follow(ease, row)\n"
    "  local n, probe, t, past = (row.node or cc.Node.create)(cc.Node), cc.Node:create(), 0, false\n"
    "  if row.setup then row.setup(n) end\n"
    "  scene:addChild(n) scene:addChild(probe)\n"
    "  n:runAction(cc[ease]:create(row.make()))\n"
    "  probe:runAction(cc[ease]:create(cc.MoveBy:create(1, {x = 1, y = 0})))\n"
    "  local function over(result) n:removeFromParent() probe:removeFromParent() return result end\n"
    "  for frame = 0, 62 do\n"
    "    stepFrames(1, 1 / 60)\n"
    "    local c = probe:getPositionX()\n"
    "    past = past or c > 1.001 or c < -0.001\n"
    "    local got, want = row.read(n), said(row, c)\n"
    "    if differs(row, got, want, frame > 60) then\n"
    "      return over(string.format('%s at %d/60 s (curve %.4f): read %s where the formula says %s',\n"
    "        row.name, frame, c, show(got), show(want)))\n"
    "    end\n"
    "  end\n"
    "  return over(past and 'ok' or 'the curve never went past an end')\n"
    "end\n";

class ToActionsOvershootTest : public bindings_test::LuaCallTest {
protected:
    ToActionsOvershootTest() : LuaCallTest(kToActionsOvershootPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        openModule(lua_veng_extension_open);
        test_support::installStepFrames(L);
        pushRunningScene();
    }
};

// Halfway through, the back-out curve is at 1.088: the usual "pop in"
// grows past its end there, and so does every To action.
TEST_F(ToActionsOvershootTest, HalfwayThroughABackOutEveryToActionIsPastItsEnd) {
    expectTable({
        {"return string.format('%.3f', curveAt('EaseBackOut', 0.5))", "1.088"},
        {"local function half(a, n)\n"
         "  n = n or cc.Node:create() local e = cc.EaseBackOut:create(a) e:startWithTarget(n) e:update(0.5)\n"
         "  return n\n"
         "end\n"
         "local t = timer() t:setPercentage(20)\n"
         "local moved = half(cc.MoveTo:create(1, {x = 100, y = 0})):getPositionX()\n"
         "return string.format('%.2f %.2f %.2f %.2f', moved, half(cc.ScaleTo:create(1, 2)):getScale(),\n"
         "  half(cc.RotateTo:create(1, 90)):getRotation(),\n"
         "  half(cc.ProgressTo:create(1, 80), t):getPercentage())",
         "108.77 2.09 97.89 85.26"},
        // The pop in, through the director's frames: up to 2.1, then back
        // to 2 exactly.
        {"local n, top = cc.Node:create(), 0 scene:addChild(n)\n"
         "n:runAction(cc.EaseBackOut:create(cc.ScaleTo:create(1, 2)))\n"
         "for _ = 0, 62 do stepFrames(1, 1 / 60) top = math.max(top, n:getScale()) end\n"
         "local final = n:getScale() n:removeFromParent()\n"
         "return string.format('%.2f', top), final",
         "2.10, 2"},
    });
}

// Every To action follows the curves past 1 (back out, elastic out) and
// below 0 (back in) frame by frame, and ends exactly at its end.
TEST_F(ToActionsOvershootTest, EveryToActionFollowsACurvePastItsEnds) {
    EXPECT_EQ("21", run("return #rows"));
    for (const char* ease : {"EaseBackOut", "EaseElasticOut", "EaseBackIn"}) {
        for (int row = 1; row <= 21; ++row) {
            EXPECT_EQ("ok",
                      run(std::string("return follow('") + ease + "', rows[" + std::to_string(row) + "])"))
                << ease << " over row " << row;
        }
    }
}

// Opacity and colour channels are held at 0 and 255 where the curve takes
// them beyond, never wrapped round through a byte; a progress timer's
// percentage at 0 and 100.
TEST_F(ToActionsOvershootTest, BytesAndPercentagesAreHeldAtTheirBounds) {
    expectTable({
        {"local function at(ease, p, a, n)\n"
         "  local e = cc[ease]:create(a) e:startWithTarget(n) e:update(p) return n\n"
         "end\n"
         "local function faded(opacity) local n = cc.Node:create() n:setOpacity(opacity) return n end\n"
         "local tinted = cc.Node:create() tinted:setColor({r = 0, g = 255, b = 64})\n"
         "local c = at('EaseBackIn', 0.2, cc.TintTo:create(1, 255, 0, 128), tinted):getColor()\n"
         "return at('EaseBackIn', 0.2, cc.FadeIn:create(1), faded(0)):getOpacity(),\n"
         "  at('EaseBackIn', 0.2, cc.FadeOut:create(1), faded(255)):getOpacity(),\n"
         "  at('EaseBackOut', 0.5, cc.FadeIn:create(1), faded(0)):getOpacity(),\n"
         "  at('EaseBackOut', 0.5, cc.FadeOut:create(1), faded(255)):getOpacity(), c.r, c.g, c.b",
         "0, 255, 255, 0, 0, 255, 61"},
        {"local t = timer()\n"
         "local seen = {t:setPercentage(150):getPercentage(), t:setPercentage(-20):getPercentage(),\n"
         "  t:setPercentage(42.5):getPercentage(), t:setPercentage(100):getPercentage(),\n"
         "  t:setPercentage(0):getPercentage(), t:setPercentage(1e30):getPercentage()}\n"
         "return table.concat(seen, ' ')",
         "100 0 42.5 100 0 100"},
        // Through frames: a back out to 100 and a back in from 0 read only
        // percentages within the bounds, and reach them.
        {"local function extremes(ease, a)\n"
         "  local t, low, high = timer(), 100, 0 t:setPercentage(20) scene:addChild(t)\n"
         "  t:runAction(cc[ease]:create(a))\n"
         "  for _ = 0, 62 do\n"
         "    stepFrames(1, 1 / 60) low = math.min(low, t:getPercentage()) high = math.max(high, "
         "t:getPercentage())\n"
         "  end\n"
         "  t:removeFromParent()\n"
         "  return low .. '-' .. high\n"
         "end\n"
         "return extremes('EaseBackOut', cc.ProgressTo:create(1, 100)),\n"
         "  extremes('EaseElasticOut', cc.ProgressFromTo:create(1, 100, 0)),\n"
         "  extremes('EaseBackIn', cc.ProgressFromTo:create(1, 0, 100))",
         "20-100, 0-100, 0-100"},
    });
}

// At the end each To action reads the value it was given exactly, where
// from + (to - from) misses it by a rounding step (from 0.3 to 0.1 in
// float does).
TEST_F(ToActionsOvershootTest, EachToActionEndsExactlyAtItsEndValue) {
    expectTable({
        {"local function ended(a, n)\n"
         "  n = n or cc.Node:create() n:setPosition(0.3, 0.3) n:setScale(0.3) n:setSkewX(0.3) "
         "n:setRotation(0.3)\n"
         "  local e = cc.EaseElasticOut:create(a) e:startWithTarget(n) e:step(0) e:step(1) return n\n"
         "end\n"
         "local v = zoomable() v:setZoomScale(0.3)\n"
         "local t = timer() t:setPercentage(0.3)\n"
         "local float = cc.Node:create() float:setPositionX(0.1) float = float:getPositionX()\n"
         "local curve = {{x = 1, y = 2}, {x = 3, y = 4}, {x = 0.1, y = 0.1}}\n"
         "local got = {\n"
         "  ended(cc.MoveTo:create(1, {x = 0.1, y = 0.1})):getPositionX(),\n"
         "  ended(cc.JumpTo:create(1, {x = 0.1, y = 0.1}, 4, 3)):getPositionX(),\n"
         "  ended(cc.JumpTo:create(1, {x = 0.1, y = 0.1}, 4, 3)):getPositionY(),\n"
         "  ended(cc.BezierTo:create(1, curve)):getPositionX(),\n"
         "  ended(cc.BezierTo:create(1, curve)):getPositionY(),\n"
         "  ended(cc.ScaleTo:create(1, 0.1)):getScaleX(), ended(cc.SkewTo:create(1, 0.1, 0)):getSkewX(),\n"
         "  ended(cc.RotateTo:create(1, 0.1)):getRotation(),\n"
         "  ended(cc.ActionTween:create(1, 'zoomScale', 0.3, 0.1), v):getZoomScale(),\n"
         "  ended(cc.ProgressTo:create(1, 0.1), t):getPercentage(),\n"
         "  ended(cc.ProgressFromTo:create(1, 0.3, 0.1), t):getPercentage(),\n"
         "}\n"
         "local wrong = {}\n"
         "for i, x in ipairs(got) do if x ~= float then wrong[#wrong + 1] = i .. ': ' .. x end end\n"
         "return #got, table.concat(wrong, ', ')",
         "11, "},
    });
}

// ActionFloat, a To action for a function, hears the curve's values past
// 1 and its end value exactly at the end.
TEST_F(ToActionsOvershootTest, AnActionFloatHearsTheCurvePastItsEnd) {
    float heard = 0;
    veng::ActionFloat* tween = veng::ActionFloat::create(1, 0.3f, 0.1f, [&heard](float v) { heard = v; });
    veng::EaseBackOut* ease = veng::EaseBackOut::create(tween);
    veng::Node* node = veng::Node::create();
    ease->startWithTarget(node);
    ease->update(0.5f);
    EXPECT_NEAR(0.3f - 0.2f * 1.0877f, heard, 1e-4f);
    ease->update(1);
    EXPECT_EQ(0.1f, heard);
    ease->stop();
}

}  // namespace

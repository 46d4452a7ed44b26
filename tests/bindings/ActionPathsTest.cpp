// Actions read back frame by frame against their formulas: reverses that
// retrace their originals (a Bezier curve backwards, an animation's frames
// in reverse order), the actions that drive their targets (a progress
// timer's percentage, a tweened value, a sprite's frames) with their copies
// and reverses, and RotateTo's shorter turn in each of its forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bindings/lua_module_entries.h"
#include "engine/testing/CallRecorder.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

namespace {

// follow(a, n, dt, count, read, said) puts n (a fresh node when nil) on the
// running scene, runs a on it and steps `count` frames of dt through the
// director: the first frame is the action's first tick, at time 0, and each
// frame after it adds dt. After each frame it compares the numbers read(n)
// gives with those said(t) gives: "ok", or the first time they differ.
// bezier(c1x, c1y, c2x, c2y, ex, ey) gives the point of the curve from
// (0, 0) at a progress; frameOf(s, frames) the place in `frames` of the
// sprite frame s shows (0 for none of them).
const char* kActionPathsPrelude =
    "local function follow(a, n, dt, count, read, said)\n"
    "  n = n or cc.Node:create()\n"
    "  scene:addChild(n) n:runAction(a)\n"
    "  for i = 0, count - 1 do\n"
    "    stepFrames(1, dt)\n"
    "    local t, got, want = i * dt, {read(n)}, {said(i * dt)}\n"
    "    for k = 1, math.max(#got, #want) do\n"
    "      if not (got[k] and want[k] and math.abs(got[k] - want[k]) <= 1e-3) then\n"
    "        n:removeFromParent()\n"
    "        return string.format('at %.4f s: read %s where the formula says %s', t,\n"
    "          table.concat(got, ' '), table.concat(want, ' '))\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "  n:removeFromParent()\n"
    "  return 'ok'\n"
    "end\n"
    "local function bezier(c1x, c1y, c2x, c2y, ex, ey)\n"
    "  return function(p)\n"
    "    local u = 1 - p\n"
    "    local function at(b, c, d) return 3 * p * u * u * b + 3 * p * p * u * c + p * p * p * d end\n"
    "    return at(c1x, c2x, ex), at(c1y, c2y, ey)\n"
    "  end\n"
    "end\n"
    "local function frameOf(s, frames)\n"
    "  for i, f in ipairs(frames) do if rawequal(s:getSpriteFrame(), f) then return i end end\n"
    "  return 0\n"
    "end\n"
    "local function sheet(x) return cc.SpriteFrame:create('a.png', {x = x, y = 0, width = 8, height = 8}) "
    "end\n"
    "local A, B, C, original = sheet(0), sheet(8), sheet(16), sheet(24)\n"
    // A shows 1 unit, B 2 and C 5, of 1/8 s each: one run takes a second,
    // B begins at 1/8 of it and C at 3/8.
    "local function abc(loops, restore)\n"
    "  local a = cc.Animation:create({cc.AnimationFrame:create(A, 1, {}), cc.AnimationFrame:create(B, 2, "
    "{}),\n"
    "    cc.AnimationFrame:create(C, 5, {})}, 0.125, loops)\n"
    "  a:setRestoreOriginalFrame(restore)\n"
    "  return a\n"
    "end\n"
    "local function sprite() local s = cc.Sprite:create() s:setSpriteFrame(original) return s end\n"
    "local function shown(s) return frameOf(s, {A, B, C, original}) end\n"
    // The frame of abc shown at the progress p of one run, and of its reverse.
    "local function abcAt(p) if p < 1 / 8 then return 1 elseif p < 3 / 8 then return 2 end return 3 end\n"
    "local function cbaAt(p) if p < 5 / 8 then return 3 elseif p < 7 / 8 then return 2 end return 1 end\n";

class ActionPathsTest : public bindings_test::LuaCallTest {
protected:
    ActionPathsTest() : LuaCallTest(kActionPathsPrelude, bindings_test::kFixtures) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        openModule(lua_veng_extension_open);
        test_support::installStepFrames(L);
        pushRunningScene();
    }
};

// A Bezier curve's reverse runs it backwards from where it ended, so a
// sequence of the two comes back to the start along the same curve; the
// reverse's copy and the reverse of the reverse do the same.
TEST_F(ActionPathsTest, ABezierCurvesReverseRetracesIt) {
    const char* curve = "cc.BezierBy:create(1, {{x = 0, y = 32}, {x = 32, y = 32}, {x = 32, y = 0}})";
    const char* path = "bezier(0, 32, 32, 32, 32, 0)";
    struct Case {
        std::string action;
        std::string said;  // the node's offset from its start at time t
    };
    const Case cases[] = {
        {"local b = CURVE return cc.Sequence:create(b, b:reverse())",
         "function(t) return PATH(t <= 1 and t or math.max(0, 2 - t)) end"},
        {"return CURVE:reverse()", "function(t) local x, y = PATH(math.max(0, 1 - t)) return x - 32, y end"},
        {"return CURVE:reverse():clone()",
         "function(t) local x, y = PATH(math.max(0, 1 - t)) return x - 32, y end"},
        {"return CURVE:reverse():reverse()", "function(t) return PATH(math.min(t, 1)) end"},
        {"local b = CURVE return cc.Sequence:create(b:reverse(), b:reverse():reverse())",
         "function(t) local x, y = PATH(t <= 1 and 1 - t or math.min(t - 1, 1)) return x - 32, y end"},
    };
    auto fill = [&](std::string text) {
        for (const auto& [name, value] :
             {std::pair<std::string, std::string>("CURVE", curve), {"PATH", path}})
            for (size_t at; (at = text.find(name)) != std::string::npos;)
                text.replace(at, name.size(), value);
        return text;
    };
    for (const Case& c : cases) {
        EXPECT_EQ("ok", run("local made = function() " + fill(c.action) + " end\n" +
                            "local said = " + fill(c.said) + "\n" +
                            "local n = cc.Node:create() n:setPosition(8, 4)\n"
                            "return follow(made(), n, 1 / 16, 40, function(n) return n:getPositionX() - 8, "
                            "n:getPositionY() - 4 end, said)"))
            << c.action;
    }
    // A curve to given points has no reverse, as no action to a given place has.
    EXPECT_EQ("nil, cc.BezierBy",
              run("local points = {{x = 0, y = 32}, {x = 32, y = 32}, {x = 32, y = 0}}\n"
                  "return cc.BezierTo:create(1, points):reverse(), tolua.type(cc.BezierBy:create(1, "
                  "points):reverse())"));
}

// A progress timer follows its actions: ProgressTo from the percentage the
// timer has when it starts, ProgressFromTo from the one it is given, their
// copies and ProgressFromTo's reverse too; ProgressTo has no reverse, and a
// node that is no timer is left as it is.
TEST_F(ActionPathsTest, ProgressActionsDriveTheirTimer) {
    struct Case {
        const char* action;
        const char* said;  // the percentage at time t, from a timer at 20
    };
    const Case cases[] = {
        {"cc.ProgressTo:create(1, 80)", "function(t) return 20 + 60 * math.min(t, 1) end"},
        {"cc.ProgressTo:create(1, 80):clone()", "function(t) return 20 + 60 * math.min(t, 1) end"},
        {"cc.ProgressTo:create(0.5, 0)", "function(t) return 20 - 20 * math.min(2 * t, 1) end"},
        {"cc.ProgressFromTo:create(1, 10, 90)", "function(t) return 10 + 80 * math.min(t, 1) end"},
        {"cc.ProgressFromTo:create(1, 10, 90):clone()", "function(t) return 10 + 80 * math.min(t, 1) end"},
        {"cc.ProgressFromTo:create(1, 10, 90):reverse()", "function(t) return 90 - 80 * math.min(t, 1) end"},
        // The second ProgressTo starts where the first ended.
        {"cc.Sequence:create(cc.ProgressTo:create(1, 80), cc.ProgressTo:create(0.5, 40))",
         "function(t) if t <= 1 then return 20 + 60 * t end return 80 - 40 * math.min(2 * (t - 1), 1) end"},
        {"cc.Sequence:create(cc.ProgressFromTo:create(1, 10, 90), cc.ProgressFromTo:create(1, 10, "
         "90):reverse())",
         "function(t) if t <= 1 then return 10 + 80 * t end return 90 - 80 * math.min(t - 1, 1) end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ("ok", run(std::string("local timer = cc.ProgressTimer:create(cc.Sprite:create())\n"
                                        "timer:setPercentage(20)\n"
                                        "return follow(") +
                            c.action + ", timer, 1 / 8, 24, function(n) return n:getPercentage() end, " +
                            c.said + ")"))
            << c.action;
    }
    EXPECT_EQ("nil, ok",
              run("return cc.ProgressTo:create(1, 80):reverse(), follow(cc.ProgressTo:create(1, 80), nil, "
                  "1 / 4, 6, function(n) return n:getPositionX() end, function() return 0 end)"));
}

// A scroll view's zoom scale follows an ActionTween under "zoomScale", its
// copy and its reverse; the view hears from + (to - from) x t under its key
// at every step, and a key it does not keep changes nothing.
TEST_F(ActionPathsTest, ActionTweenCallsItsTargetAtEveryStep) {
    struct Case {
        const char* action;
        const char* said;  // the zoom scale at time t
    };
    const Case cases[] = {
        {"cc.ActionTween:create(1, 'zoomScale', 1, 3)", "function(t) return 1 + 2 * math.min(t, 1) end"},
        {"cc.ActionTween:create(1, 'zoomScale', 1, 3):clone()",
         "function(t) return 1 + 2 * math.min(t, 1) end"},
        {"cc.ActionTween:create(1, 'zoomScale', 1, 3):reverse()",
         "function(t) return 3 - 2 * math.min(t, 1) end"},
        {"cc.ActionTween:create(0.5, 'zoomScale', 4, 2)",
         "function(t) return 4 - 2 * math.min(2 * t, 1) end"},
        {"cc.ActionTween:create(1, 'scrollX', 1, 3)", "function(t) return 1 end"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ("ok",
                  run(std::string("local v = cc.ScrollView:create() v:setMaxScale(4)\n"
                                  "return follow(") +
                      c.action + ", v, 1 / 8, 12, function(v) return v:getZoomScale() end, " + c.said + ")"))
            << c.action;
    }
    veng::CallRecorder::clear();
    EXPECT_EQ("ok",
              run("return follow(cc.ActionTween:create(1, 'other', 0, 4), cc.ScrollView:create(), 1 / 4, 5, "
                  "function() return 0 end, function() return 0 end)"));
    std::vector<std::string> heard;
    for (const std::string& call : veng::CallRecorder::calls())
        if (call.rfind("ScrollView::updateTweenAction", 0) == 0) heard.push_back(call);
    EXPECT_EQ(
        (std::vector<std::string>{
            "ScrollView::updateTweenAction(0, \"other\")", "ScrollView::updateTweenAction(1, \"other\")",
            "ScrollView::updateTweenAction(2, \"other\")", "ScrollView::updateTweenAction(3, \"other\")",
            "ScrollView::updateTweenAction(4, \"other\")"}),
        heard);
    // A node that keeps no tweened values is left as it is.
    EXPECT_EQ("ok", run("return follow(cc.ActionTween:create(1, 'zoomScale', 1, 3), nil, 1 / 4, 6, "
                        "function(n) return n:getScale() end, function() return 1 end)"));
}

// A sprite shows each frame of an animation from its time on, in every
// loop, and gets its original frame back at the end when the animation
// asks for it; copies, reverses (the frames in reverse order, each with its
// own delay units) and loops of the action do the same. A node that is no
// sprite is left as it is.
TEST_F(ActionPathsTest, AnimateShowsEachFrameWhenItsTimeComes) {
    struct Case {
        const char* action;
        const char* said;  // the frame shown at time t: 1 to 3 for A to C, 4 for the original
    };
    const Case cases[] = {
        {"cc.Animate:create(abc(1, false))", "function(t) return abcAt(math.min(t, 1)) end"},
        {"cc.Animate:create(abc(1, true))", "function(t) if t >= 1 then return 4 end return abcAt(t) end"},
        {"cc.Animate:create(abc(2, false))",
         "function(t) if t >= 2 then return 3 end return abcAt(t % 1) end"},
        {"cc.Animate:create(abc(2, true)):clone()",
         "function(t) if t >= 2 then return 4 end return abcAt(t % 1) end"},
        {"cc.Animate:create(abc(1, false)):reverse()", "function(t) return cbaAt(math.min(t, 1)) end"},
        {"cc.Animate:create(abc(2, true)):reverse()",
         "function(t) if t >= 2 then return 4 end return cbaAt(t % 1) end"},
        {"cc.Animate:create(abc(1, false)):reverse():reverse()",
         "function(t) return abcAt(math.min(t, 1)) end"},
        {"local a = cc.Animate:create(abc(1, false)) return cc.Sequence:create(a, a:reverse())",
         "function(t) if t < 1 then return abcAt(t) end return cbaAt(math.min(t - 1, 1)) end"},
        {"cc.RepeatForever:create(cc.Animate:create(abc(1, true)))", "function(t) return abcAt(t % 1) end"},
        {"cc.Sequence:create(cc.DelayTime:create(0.5), cc.Animate:create(abc(1, true)))",
         "function(t) if t < 0.5 or t >= 1.5 then return 4 end return abcAt(t - 0.5) end"},
    };
    for (const Case& c : cases) {
        const std::string action = std::string(c.action).rfind("local", 0) == 0
                                       ? std::string("(function() ") + c.action + " end)()"
                                       : c.action;
        EXPECT_EQ("ok", run("return follow(" + action + ", sprite(), 1 / 16, 48, shown, " + c.said + ")"))
            << c.action;
    }
    // The reverse's frames keep their delay units, in reverse order, and the
    // animation's delay, loops and restoring.
    EXPECT_EQ("5 2 1, 0.125, 2, true, 2, 1 2 3",
              run("local a = abc(2, true)\n"
                  "local r = cc.Animate:create(a):reverse():getAnimation()\n"
                  "local units, order = {}, {}\n"
                  "for i, f in ipairs(r:getFrames()) do units[i], order[i] = f:getDelayUnits(), frameOf(f, "
                  "{C, B, A}) "
                  "end\n"
                  "return table.concat(units, ' '), r:getDelayPerUnit(), r:getLoops(), "
                  "r:getRestoreOriginalFrame(), cc.Animate:create(a):reverse():getDuration(), "
                  "table.concat(order, ' ')"));
    // A script's update(t) shows the frame of progress t, going back as
    // well as forward, in each loop.
    EXPECT_EQ("3 2 1 3, 3 2 2 1 3",
              run("local s, a = sprite(), cc.Animate:create(abc(1, false)) a:startWithTarget(s)\n"
                  "local seen = {}\n"
                  "for _, t in ipairs({0.9, 0.2, 0, 1}) do a:update(t) seen[#seen + 1] = shown(s) end\n"
                  "local twice, again = cc.Animate:create(abc(2, false)), {}\n"
                  "twice:startWithTarget(s)\n"
                  "for _, t in ipairs({0.9, 0.6, 0.1, 0.05, 1}) do twice:update(t) again[#again + 1] = "
                  "shown(s) end\n"
                  "return table.concat(seen, ' '), table.concat(again, ' ')"));
    EXPECT_EQ("ok", run("return follow(cc.Animate:create(abc(1, true)), nil, 1 / 4, 6, "
                        "function(n) return n:getPositionX() end, function() return 0 end)"));
}

// RotateTo turns the shorter way: the start taken modulo 360, the turn
// brought into [-180, 180], across the 180 line and back, in the one-angle,
// two-angle and three-dimensional forms.
TEST_F(ActionPathsTest, RotateToTakesTheShorterTurn) {
    struct Case {
        const char* start;   // sets the node's angles
        const char* action;  // a RotateTo of 1 s
        const char* read;    // the angles read
        const char* said;    // the angles at progress p
    };
    const Case cases[] = {
        {"n:setRotation(0)", "cc.RotateTo:create(1, 270)", "n:getRotation()", "-90 * p"},
        {"n:setRotation(170)", "cc.RotateTo:create(1, -150)", "n:getRotation()", "170 + 40 * p"},
        {"n:setRotation(-170)", "cc.RotateTo:create(1, 170)", "n:getRotation()", "-170 - 20 * p"},
        {"n:setRotation(90)", "cc.RotateTo:create(1, -90)", "n:getRotation()", "90 - 180 * p"},
        {"n:setRotation(0)", "cc.RotateTo:create(1, 180)", "n:getRotation()", "180 * p"},
        {"n:setRotation(370)", "cc.RotateTo:create(1, 0)", "n:getRotation()", "10 - 10 * p"},
        {"n:setRotation(725)", "cc.RotateTo:create(1, -20)", "n:getRotation()", "5 - 25 * p"},
        {"n:setRotation(-400)", "cc.RotateTo:create(1, 60)", "n:getRotation()", "-40 + 100 * p"},
        {"n:setRotation(0)", "cc.RotateTo:create(1, 1000)", "n:getRotation()", "-80 * p"},
        {"n:setRotation(10)", "cc.RotateTo:create(1, 10)", "n:getRotation()", "10"},
        {"n:setRotationSkewX(0) n:setRotationSkewY(170)", "cc.RotateTo:create(1, 270, -150)",
         "n:getRotationSkewX(), n:getRotationSkewY()", "-90 * p, 170 + 40 * p"},
        {"n:setRotationSkewX(-170) n:setRotationSkewY(400)", "cc.RotateTo:create(1, 170, 30)",
         "n:getRotationSkewX(), n:getRotationSkewY()", "-170 - 20 * p, 40 - 10 * p"},
        {"n:setRotation3D({x = 0, y = 170, z = -100})", "cc.RotateTo:create(1, {x = 270, y = -150, z = 90})",
         "n:getRotation3D().x, n:getRotation3D().y, n:getRotation3D().z",
         "-90 * p, 170 + 40 * p, -100 - 170 * p"},
        {"n:setRotation3D({x = 365, y = -10, z = 0})", "cc.RotateTo:create(1, {x = 0, y = 180, z = -180})",
         "n:getRotation3D().x, n:getRotation3D().y, n:getRotation3D().z",
         "5 - 5 * p, -10 - 170 * p, -180 * p"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ("ok", run(std::string("local n = cc.Node:create() ") + c.start + "\nreturn follow(" +
                            c.action + ", n, 1 / 8, 12, function(n) return " + c.read +
                            " end, function(t) local p = math.min(t, 1) return " + c.said + " end)"))
            << c.start << "; " << c.action;
    }
}

}  // namespace

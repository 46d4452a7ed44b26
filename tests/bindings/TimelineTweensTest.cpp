// Timeline keyframes tween: between two keyframes of a kind whose value has
// an in-between, the node moves from the first one's value to the next
// one's along the first one's tween type (linear unless it names an ease),
// read back at frames between them, reached by the director's frames and by
// jumping there. A frame set not to tween, and the kinds with no in-between,
// hold their value until the next keyframe. Timelines made by scripts and
// read from timeline files alike.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"
#include "tests/support/TempDir.h"

namespace {

// key(class, index, set) makes a keyframe of the class at the index and
// hands it to set to give it its values; line(...) makes a timeline of the
// keyframes. played(frame, ...) runs an action of 30 frames with the
// timelines on a fresh node of the running scene through the director's
// frames until it reaches the frame; jumped(frame, ...) starts one on a
// fresh node and jumps to the frame. Both return the node. r(...) rounds
// each number to three decimals.
const char* kTweensPrelude =
    "local function key(class, index, set)\n"
    "  local f = ccs[class]:create() f:setFrameIndex(index) set(f) return f\n"
    "end\n"
    "local function line(...)\n"
    "  local t = ccs.Timeline:create()\n"
    "  for _, f in ipairs({...}) do t:addFrame(f) end\n"
    "  return t\n"
    "end\n"
    "local function actionOf(timelines)\n"
    "  local a = ccs.ActionTimeline:create() a:setDuration(30)\n"
    "  for _, t in ipairs(timelines) do a:addTimeline(t) end\n"
    "  return a\n"
    "end\n"
    "local function playedAction(frame, a)\n"
    "  local n = cc.Node:create() scene:addChild(n) n:runAction(a)\n"
    "  a:gotoFrameAndPlay(0, false)\n"
    "  for _ = 1, 100 do\n"
    "    if a:getCurrentFrame() >= frame then break end\n"
    "    stepFrames(1)\n"
    "  end\n"
    "  assert(a:getCurrentFrame() == frame, 'stepped past the frame')\n"
    "  return n\n"
    "end\n"
    "local function played(frame, ...) return playedAction(frame, actionOf({...})) end\n"
    "local function jumped(frame, ...)\n"
    "  local a, n = actionOf({...}), cc.Node:create()\n"
    "  a:startWithTarget(n) a:gotoFrameAndPause(frame)\n"
    "  return n\n"
    "end\n"
    "local function r(...)\n"
    "  local out = {}\n"
    "  for i, v in ipairs({...}) do\n"
    "    out[i] = type(v) == 'number' and math.floor(v * 1000 + 0.5) / 1000 or v\n"
    "  end\n"
    "  return unpack(out)\n"
    "end\n"
    // Two keyframes of x, from 0 at frame 0 to 100 at frame 10, the first
    // of the given tween type and easing parameters.
    "local function xLine(tweenType, params)\n"
    "  return line(key('PositionFrame', 0, function(f)\n"
    "      f:setTweenType(tweenType) if params then f:setEasingParams(params) end end),\n"
    "    key('PositionFrame', 10, function(f) f:setX(100) end))\n"
    "end\n";

class TimelineTweensTest : public bindings_test::LuaCallTest {
protected:
    TimelineTweensTest() : LuaCallTest(kTweensPrelude) {}

    void SetUp() override {
        work.write("tweens.json", R"({"duration": 30, "timelines": [
            {"frames": [{"frame": "PositionFrame", "frameIndex": 0, "x": 0, "y": 0},
                        {"frame": "PositionFrame", "frameIndex": 10, "x": 100, "y": 50}]},
            {"frames": [{"frame": "RotationFrame", "frameIndex": 0, "rotation": 0},
                        {"frame": "RotationFrame", "frameIndex": 30, "rotation": 90}]},
            {"frames": [{"frame": "ScaleFrame", "frameIndex": 0, "tweenType": 4},
                        {"frame": "ScaleFrame", "frameIndex": 10, "scaleX": 3, "scaleY": 5}]},
            {"frames": [{"frame": "AlphaFrame", "frameIndex": 0, "alpha": 0, "tween": false},
                        {"frame": "AlphaFrame", "frameIndex": 10, "alpha": 200}]},
            {"frames": [{"frame": "VisibleFrame", "frameIndex": 0},
                        {"frame": "VisibleFrame", "frameIndex": 10, "visible": false}]},
            {"frames": [{"frame": "ZOrderFrame", "frameIndex": 0},
                        {"frame": "ZOrderFrame", "frameIndex": 10, "zorder": 10}]}]})");
        work.write("custom.json", R"({"duration": 10, "timelines": [
            {"frames": [{"frame": "PositionFrame", "frameIndex": 0, "tweenType": -1,
                         "easingParams": [0, 0, 0.5, 0, "x", 0.5, 1, 1, 1]},
                        {"frame": "PositionFrame", "frameIndex": 10, "x": 100}]}]})");
        test_support::useWorkDirectory(work.path());
        LuaCallTest::SetUp();
        lua_veng_studio_open(L);
        test_support::installStepFrames(L);
        pushRunningScene();
    }

    test_support::TempDir work;
};

// The example a new user tries: position keys (0, 0) at 0 and (100, 50) at
// 10, rotation keys 0 at 0 and 90 at 30, read at frame 5.
TEST_F(TimelineTweensTest, FramesBetweenKeyframesReadTheirPlaceBetweenThem) {
    const std::string keys =
        "local moves = line(key('PositionFrame', 0, function() end),\n"
        "  key('PositionFrame', 10, function(f) f:setPosition({x = 100, y = 50}) end))\n"
        "local turns = line(key('RotationFrame', 0, function() end),\n"
        "  key('RotationFrame', 30, function(f) f:setRotation(90) end))\n";
    const std::string read = "return r(n:getPositionX(), n:getPositionY(), n:getRotation())";
    expectTable({
        {(keys + "local n = played(5, moves, turns) " + read).c_str(), "50, 25, 15"},
        {(keys + "local n = jumped(5, moves, turns) " + read).c_str(), "50, 25, 15"},
        // On the keyframes, and held past the last one.
        {(keys + "local n = played(10, moves, turns) " + read).c_str(), "100, 50, 30"},
        {(keys + "local n = jumped(20, moves, turns) " + read).c_str(), "100, 50, 60"},
        {(keys + "local n = jumped(0, moves, turns) " + read).c_str(), "0, 0, 0"},
    });
}

// Every kind of keyframe from 0 to 10, read at frame 5: those with an
// in-between halfway, the others still at their first value; then at 10.
TEST_F(TimelineTweensTest, EachKindTweensOrHolds) {
    struct Kind {
        const char* first;
        const char* second;
        const char* read;
        const char* atFive;
        const char* atTen;
    };
    const Kind kinds[] = {
        {"key('PositionFrame', 0, function(f) f:setPosition({x = 0, y = 0}) end)",
         "key('PositionFrame', 10, function(f) f:setPosition({x = 100, y = 50}) end)",
         "n:getPositionX(), n:getPositionY()", "50, 25", "100, 50"},
        {"key('RotationFrame', 0, function(f) f:setRotation(-30) end)",
         "key('RotationFrame', 10, function(f) f:setRotation(90) end)", "n:getRotation()", "30", "90"},
        {"key('SkewFrame', 0, function() end)",
         "key('SkewFrame', 10, function(f) f:setSkewX(10) f:setSkewY(20) end)", "n:getSkewX(), n:getSkewY()",
         "5, 10", "10, 20"},
        {"key('RotationSkewFrame', 0, function() end)",
         "key('RotationSkewFrame', 10, function(f) f:setSkewX(40) f:setSkewY(80) end)",
         "n:getRotationSkewX(), n:getRotationSkewY(), n:getSkewX()", "20, 40, 0", "40, 80, 0"},
        {"key('ScaleFrame', 0, function() end)",
         "key('ScaleFrame', 10, function(f) f:setScaleX(3) f:setScaleY(5) end)",
         "n:getScaleX(), n:getScaleY()", "2, 3", "3, 5"},
        {"key('AnchorPointFrame', 0, function(f) f:setAnchorPoint({x = 0, y = 0}) end)",
         "key('AnchorPointFrame', 10, function(f) f:setAnchorPoint({x = 1, y = 0.5}) end)",
         "n:getAnchorPoint().x, n:getAnchorPoint().y", "0.5, 0.25", "1, 0.5"},
        {"key('ColorFrame', 0, function(f) f:setColor({r = 0, g = 100, b = 200}) end)",
         "key('ColorFrame', 10, function(f) f:setColor({r = 200, g = 100, b = 0}) end)",
         "n:getColor().r, n:getColor().g, n:getColor().b", "100, 100, 100", "200, 100, 0"},
        {"key('AlphaFrame', 0, function(f) f:setAlpha(0) end)",
         "key('AlphaFrame', 10, function(f) f:setAlpha(201) end)", "n:getOpacity()", "101", "201"},
        // A frame set not to tween holds.
        {"key('PositionFrame', 0, function(f) f:setTween(false) end)",
         "key('PositionFrame', 10, function(f) f:setPosition({x = 100, y = 50}) end)",
         "n:getPositionX(), n:getPositionY()", "0, 0", "100, 50"},
        {"key('AlphaFrame', 0, function(f) f:setAlpha(0) f:setTween(false) end)",
         "key('AlphaFrame', 10, function(f) f:setAlpha(200) end)", "n:getOpacity()", "0", "200"},
        // No in-between.
        {"key('VisibleFrame', 0, function() end)",
         "key('VisibleFrame', 10, function(f) f:setVisible(false) end)", "n:isVisible()", "true", "false"},
        {"key('ZOrderFrame', 0, function() end)", "key('ZOrderFrame', 10, function(f) f:setZOrder(10) end)",
         "n:getLocalZOrder()", "0", "10"},
        // A keyframe of another kind next is nothing to tween to.
        {"key('SkewFrame', 0, function() end)",
         "key('RotationSkewFrame', 10, function(f) f:setSkewX(40) end)", "n:getSkewX(), n:getRotationSkewX()",
         "0, 0", "0, 40"},
    };
    for (const Kind& kind : kinds) {
        const std::string timeline = std::string("local t = line(") + kind.first + ", " + kind.second + ") ";
        const std::string read = std::string(" return r(") + kind.read + ")";
        EXPECT_EQ(kind.atFive, run(timeline + "local n = played(5, t)" + read)) << kind.first;
        EXPECT_EQ(kind.atFive, run(timeline + "local n = jumped(5, t)" + read)) << kind.first;
        EXPECT_EQ(kind.atTen, run(timeline + "local n = played(10, t)" + read)) << kind.first;
    }
}

// A named tween type follows the ease action of the same name: x from 0 to
// 100 over frames 0 to 10 reads, at frames 2, 5 and 8, what a MoveTo under
// that ease reads at 0.2, 0.5 and 0.8 of its time. A few of them also read
// against their formulas, and a custom easing follows the cubic Bezier over
// the heights of its four points.
TEST_F(TimelineTweensTest, TweenTypesFollowTheirEases) {
    EXPECT_EQ(
        "",
        run("local eases = {'Sine', 'QuadraticAction', 'CubicAction', 'QuarticAction',\n"
            "  'QuinticAction', 'Exponential', 'CircleAction', 'Elastic', 'Back', 'Bounce'}\n"
            "local wrong = {}\n"
            "for family, name in ipairs(eases) do\n"
            "  for kind, suffix in ipairs({'In', 'Out', 'InOut'}) do\n"
            "    local tweenType = (family - 1) * 3 + kind\n"
            "    for _, frame in ipairs({2, 5, 8}) do\n"
            "      local n = jumped(frame, xLine(tweenType))\n"
            "      local eased = cc.Node:create()\n"
            "      local ease = cc['Ease' .. name .. suffix]:create(cc.MoveTo:create(1, {x = 100, y = 0}))\n"
            "      ease:startWithTarget(eased) ease:update(frame / 10)\n"
            "      if r(n:getPositionX()) ~= r(eased:getPositionX()) then\n"
            "        wrong[#wrong + 1] = string.format('%d at %d: %g, not %g', tweenType, frame,\n"
            "          n:getPositionX(), eased:getPositionX())\n"
            "      end\n"
            "    end\n"
            "  end\n"
            "end\n"
            "return table.concat(wrong, '; ')"));
    const std::string x = "return r(jumped(";
    expectTable({
        {(x + "5, xLine(0)):getPositionX())").c_str(), "50"},
        {(x + "5, xLine(4)):getPositionX())").c_str(), "25"},
        {(x + "5, xLine(5)):getPositionX())").c_str(), "75"},
        {(x + "5, xLine(2)):getPositionX())").c_str(), "70.711"},
        {(x + "2, xLine(25)):getPositionX())").c_str(), "-4.645"},
        {(x + "2, xLine(29)):getPositionX())").c_str(), "30.25"},
        // Values past the named ones tween linearly.
        {(x + "2, xLine(12345)):getPositionX())").c_str(), "20"},
        {(x + "2, xLine(-2)):getPositionX())").c_str(), "20"},
        {(x + "2, xLine(-1, {0, 0, 0.5, 0, 0.5, 1, 1, 1})):getPositionX())").c_str(), "10.4"},
        {(x + "5, xLine(-1, {0, 0, 0.5, 0, 0.5, 1, 1, 1})):getPositionX())").c_str(), "50"},
        // Fewer than four points: linear.
        {(x + "2, xLine(-1, {0.5, 1})):getPositionX())").c_str(), "20"},
    });
}

// A curve that overshoots carries a position past its keyframes, but a
// colour or an opacity stays within 0-255.
TEST_F(TimelineTweensTest, ColourAndOpacityStayWithinTheirRange) {
    const std::string alpha =
        "local function alpha(tweenType, from, to, frame)\n"
        "  return jumped(frame, line(key('AlphaFrame', 0, function(f) f:setAlpha(from) "
        "f:setTweenType(tweenType) end),\n"
        "    key('AlphaFrame', 10, function(f) f:setAlpha(to) end))):getOpacity()\n"
        "end\n"
        "local function colour(tweenType, frame)\n"
        "  local c = jumped(frame, line(key('ColorFrame', 0, function(f)\n"
        "      f:setColor({r = 0, g = 255, b = 100}) f:setTweenType(tweenType) end),\n"
        "    key('ColorFrame', 10, function(f) f:setColor({r = 255, g = 0, b = 100}) end))):getColor()\n"
        "  return c.r, c.g, c.b\n"
        "end\n";
    expectTable({
        // Back in dips below the first value, back out rises past the second.
        {(alpha + "return alpha(25, 0, 200, 2), alpha(26, 55, 255, 8), alpha(25, 255, 0, 2)").c_str(),
         "0, 255, 255"},
        {(alpha + "return colour(25, 2)").c_str(), "0, 255, 100"},
        {(alpha + "return colour(26, 8)").c_str(), "255, 0, 100"},
        // A position overshoots as the curve says.
        {"return r(jumped(8, xLine(26)):getPositionX())", "104.645"},
    });
}

// A timeline file's frames tween by default, name their tween type and
// easing, or are set not to tween.
TEST_F(TimelineTweensTest, TimelinesFromFilesTween) {
    const std::string read =
        "return r(n:getPositionX(), n:getPositionY(), n:getRotation(), n:getScaleX(), n:getScaleY(), "
        "n:getOpacity(), n:isVisible(), n:getLocalZOrder())";
    expectTable({
        {("local n = playedAction(5, cc.CSLoader:createTimeline('tweens.json')) " + read).c_str(),
         "50, 25, 15, 1.5, 2, 0, true, 0"},
        {("local n = playedAction(10, ccs.ActionTimelineCache:createAction('tweens.json')) " + read).c_str(),
         "100, 50, 30, 3, 5, 200, false, 10"},
        {"local a = cc.CSLoader:createTimeline('tweens.json') local l = a:getTimelines()\n"
         "local scale, alpha = l[3]:getFrames()[1], l[4]:getFrames()[1]\n"
         "return scale:getTweenType(), scale:isTween(), alpha:getTweenType(), alpha:isTween()",
         "4, true, 0, false"},
        {"local f = cc.CSLoader:createTimeline('custom.json'):getTimelines()[1]:getFrames()[1]\n"
         "return f:getTweenType(), table.concat(f:getEasingParams(), ' ')",
         "-1, 0 0 0.5 0 0.5 1 1 1"},
        {"return r(playedAction(2, cc.CSLoader:createTimeline('custom.json')):getPositionX())", "10.4"},
    });
}

}  // namespace

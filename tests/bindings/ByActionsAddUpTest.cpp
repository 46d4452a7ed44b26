// Moves by a vector add up: a MoveBy, a JumpBy and a BezierBy each add the
// change since their own last step to where the node is then, so two of
// them on one node, or one beside a script's own setPosition, move the
// node by the sum. Run through the director's frames and read back frame
// by frame against the actions' formulas; the moves to a given point still
// end there. Turns, skews and tints by an amount add up the same way.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

namespace {

// move, jump and curve make the By actions; m(t) is min(t, 1), and jumpY,
// curveX and curveY the formulas of the jump's height and the curve's
// points. together(actions, dt, said, nudge) runs every action of the list
// on one fresh node of the running scene at (0, 0), in frames of dt for
// 2.5 s (the first frame is the first tick, at time 0), and after each
// frame compares the node's x and y with said(t): "ok", or the first time
// they differ. nudge(n, t), when given, runs after each frame's reading,
// as a script's own moves between frames would.
const char* kByActionsPrelude =
    "local function move(d, x, y) return cc.MoveBy:create(d, {x = x, y = y}) end\n"
    "local function jump(d, x, h, k) return cc.JumpBy:create(d, {x = x, y = 0}, h, k) end\n"
    "local points = {{x = 0, y = 16}, {x = 32, y = 16}, {x = 32, y = 0}}\n"
    "local function curve(d) return cc.BezierBy:create(d, points) end\n"
    "local function m(t) return math.min(t, 1) end\n"
    "local function jumpY(t, h, k)\n"
    "  if t >= 1 then return 0 end\n"
    "  local f = (t * k) % 1 return h * 4 * f * (1 - f)\n"
    "end\n"
    "local function bezier(a, b, c, d, t)\n"
    "  local u = 1 - t return u^3 * a + 3 * t * u^2 * b + 3 * t^2 * u * c + t^3 * d\n"
    "end\n"
    "local function curveX(t) return bezier(0, 0, 32, 32, m(t)) end\n"
    "local function curveY(t) return bezier(0, 16, 16, 0, m(t)) end\n"
    "local function together(actions, dt, said, nudge)\n"
    "  local n, t = cc.Node:create(), nil\n"
    "  scene:addChild(n)\n"
    "  for _, a in ipairs(actions) do n:runAction(a) end\n"
    "  while t == nil or t < 2.5 do\n"
    "    stepFrames(1, dt) t = t and t + dt or 0\n"
    "    local x, y = n:getPositionX(), n:getPositionY()\n"
    "    local sx, sy = said(t, n)\n"
    "    if math.abs(x - sx) > 1e-3 or math.abs(y - sy) > 1e-3 then\n"
    "      n:removeFromParent()\n"
    "      local said = '(%.3f, %.3f) where the formulas say (%.3f, %.3f)'\n"
    "      return string.format('at %.4f s: ' .. said, t, x, y, sx, sy)\n"
    "    end\n"
    "    if nudge then nudge(n, t) end\n"
    "  end\n"
    "  n:removeFromParent()\n"
    "  return 'ok'\n"
    "end\n"
    // A script's moves: 100 right at 0.25 s, 20 down at 0.75 s.
    "local function nudge(n, t)\n"
    "  if math.abs(t - 0.25) < 1e-6 then n:setPosition(n:getPositionX() + 100, n:getPositionY()) end\n"
    "  if math.abs(t - 0.75) < 1e-6 then n:setPositionY(n:getPositionY() - 20) end\n"
    "end\n"
    "local function nudged(t) return (t > 0.25 + 1e-6 and 100 or 0), (t > 0.75 + 1e-6 and -20 or 0) end\n";

class ByActionsAddUpTest : public bindings_test::LuaCallTest {
protected:
    ByActionsAddUpTest() : LuaCallTest(kByActionsPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        test_support::installStepFrames(L);
        pushRunningScene();
    }
};

// The example a new user tries: a move right and a move up together read
// the sum at half time and at the end, and one move run twice at once
// moves twice as far.
TEST_F(ByActionsAddUpTest, TwoMovesOnOneNodeAddUp) {
    expectTable({
        {"local n = cc.Node:create() scene:addChild(n)\n"
         "n:runAction(move(1, 64, 0)) n:runAction(move(1, 0, 32))\n"
         "stepFrames(1, 0) stepFrames(1, 0.5) local half = n:getPositionX() .. ' ' .. n:getPositionY()\n"
         "stepFrames(1, 0.5) return half, n:getPositionX() .. ' ' .. n:getPositionY()",
         "32 16, 64 32"},
        {"local n, a = cc.Node:create(), move(1, 64, 0) scene:addChild(n)\n"
         "n:runAction(a) n:runAction(a:clone()) stepFrames(1, 0) stepFrames(1, 1)\n"
         "return n:getPositionX()",
         "128"},
    });
}

// Every frame of two By actions at once, of every kind and length, and
// inside composites, reads the sum of their formulas; so does one beside
// a script's own moves.
TEST_F(ByActionsAddUpTest, EveryFrameReadsTheSumOfTheMoves) {
    struct Row {
        const char* actions;
        const char* said;
    };
    const Row rows[] = {
        {"{move(1, 64, 0), move(1, 0, 32)}", "function(t) return 64 * m(t), 32 * m(t) end"},
        {"{move(1, 64, 0), move(0.5, -16, 32)}",
         "function(t) return 64 * m(t) - 16 * m(2 * t), 32 * m(2 * t) end"},
        {"{jump(1, 32, 10, 2), move(1, 0, 16)}",
         "function(t) return 32 * m(t), 16 * m(t) + jumpY(t, 10, 2) end"},
        {"{curve(1), move(2, 0, 8)}", "function(t) return curveX(t), curveY(t) + 8 * m(t / 2) end"},
        {"{curve(1), jump(0.5, -8, 4, 1)}",
         "function(t) return curveX(t) - 8 * m(2 * t), curveY(t) + jumpY(2 * t, 4, 1) end"},
        {"{cc.Sequence:create(move(0.5, 16, 0), move(0.5, 0, 16)), move(1, 8, 0)}",
         "function(t) return 16 * m(2 * t) + 8 * m(t), 16 * math.max(0, m(t) - 0.5) * 2 end"},
        {"{cc.Spawn:create(move(1, 16, 0), move(0.5, 0, 16))}",
         "function(t) return 16 * m(t), 16 * m(2 * t) end"},
        {"(function() local a = move(1, 32, 0) return {cc.Sequence:create(a, a:reverse()), move(2, 0, 20)} "
         "end)()",
         "function(t) return 32 * (t <= 1 and t or math.max(0, 2 - t)), 10 * math.min(t, 2) end"},
        {"(function() local a = jump(0.5, 8, 4, 1) return {cc.Sequence:create(a, a:clone()), move(1, 0, 4)} "
         "end)()",
         "function(t) local p = 2 * m(t) local k = math.floor(p) if p >= 2 then k = 2 end\n"
         "  return 8 * p, 4 * m(t) + jumpY(p - math.min(k, 1), 4, 1) end"},
    };
    const char* const frameTimes[] = {"1 / 16", "1 / 60"};
    for (const Row& row : rows)
        for (const char* dt : frameTimes)
            EXPECT_EQ("ok",
                      run(std::string("return together(") + row.actions + ", " + dt + ", " + row.said + ")"))
                << row.actions << " by frames of " << dt;
}

// A script's setPosition between frames is kept by the By actions, which
// go on from where it put the node; a move to a point still ends there.
TEST_F(ByActionsAddUpTest, AScriptsOwnMovesAreKept) {
    struct Row {
        const char* actions;
        const char* said;
    };
    const Row rows[] = {
        {"{move(1, 64, 0)}", "function(t) local x, y = nudged(t) return 64 * m(t) + x, y end"},
        {"{move(1, 64, 0), move(1, 0, 32)}",
         "function(t) local x, y = nudged(t) return 64 * m(t) + x, 32 * m(t) + y end"},
        {"{jump(1, 32, 10, 2)}",
         "function(t) local x, y = nudged(t) return 32 * m(t) + x, jumpY(t, 10, 2) + y end"},
        {"{curve(1)}", "function(t) local x, y = nudged(t) return curveX(t) + x, curveY(t) + y end"},
        {"{cc.MoveTo:create(1, {x = 50, y = 40})}",
         "function(t) if t >= 1 then return 50, 40 end return nil end"},
        {"{cc.JumpTo:create(1, {x = 50, y = 40}, 4, 2)}",
         "function(t) if t >= 1 then return 50, 40 end return nil end"},
        {"{cc.BezierTo:create(1, points)}", "function(t) if t >= 1 then return 32, 0 end return nil end"},
    };
    for (const Row& row : rows)
        EXPECT_EQ("ok", run(std::string("local said = ") + row.said + "\nreturn together(" + row.actions +
                            ", 1 / 16, function(t, n) local x, y = said(t) if x then return x, y end "
                            "return n:getPositionX(), n:getPositionY() end, nudge)"))
            << row.actions;
}

// Turns, skews and tints by an amount add up the same way: two on one node
// read the sum at half time and at the end, as does one beside a script's
// own change between frames.
TEST_F(ByActionsAddUpTest, TurnsSkewsAndTintsOnOneNodeAddUp) {
    const char* const reads =
        "local function at(n, read, ...) local actions = {...}\n"
        "  for _, a in ipairs(actions) do n:runAction(a) end\n"
        "  stepFrames(1, 0) stepFrames(1, 0.5) local half = read(n)\n"
        "  stepFrames(1, 0.5) local whole = read(n) n:removeFromParent() return half .. ' | ' .. whole\n"
        "end\n"
        "local function node() local n = cc.Node:create() scene:addChild(n) return n end\n"
        "local function angle(n) return string.format('%g', n:getRotation()) end\n"
        "local function skewAngles(n) return string.format('%g %g', n:getRotationSkewX(), "
        "n:getRotationSkewY()) end\n"
        "local function angles3D(n) local r = n:getRotation3D() return string.format('%g %g %g', r.x, r.y, "
        "r.z) end\n"
        "local function skew(n) return string.format('%g %g', n:getSkewX(), n:getSkewY()) end\n"
        "local function colour(n) local c = n:getColor() return string.format('%d %d %d', c.r, c.g, c.b) "
        "end\n"
        "local function black() local n = node() n:setColor({r = 0, g = 0, b = 0}) return n end\n";
    const bindings_test::LuaCase cases[] = {
        {"return at(node(), angle, cc.RotateBy:create(1, 90), cc.RotateBy:create(1, 30))", "60 | 120"},
        {"local a = cc.RotateBy:create(1, 90) return at(node(), angle, a, a:clone())", "90 | 180"},
        {"return at(node(), skewAngles, cc.RotateBy:create(1, 10, 20), cc.RotateBy:create(1, 30, 40))",
         "20 30 | 40 60"},
        {"return at(node(), angles3D, cc.RotateBy:create(1, {x = 10, y = 20, z = 30}),\n"
         "  cc.RotateBy:create(1, {x = 2, y = 4, z = 6}))",
         "6 12 18 | 12 24 36"},
        {"local n = node() n:runAction(cc.RotateBy:create(1, 90))\n"
         "stepFrames(1, 0) stepFrames(1, 0.5) n:setRotation(n:getRotation() + 100)\n"
         "stepFrames(1, 0.5) return angle(n)",
         "190"},
        {"return at(node(), skew, cc.SkewBy:create(1, 10, 0), cc.SkewBy:create(1, 0, 20))", "5 10 | 10 20"},
        {"local n = node() n:runAction(cc.SkewBy:create(1, 10, 10))\n"
         "stepFrames(1, 0) stepFrames(1, 0.5) n:setSkewX(n:getSkewX() + 40)\n"
         "stepFrames(1, 0.5) return skew(n)",
         "50 10"},
        {"return at(black(), colour, cc.TintBy:create(1, 100, 0, 0), cc.TintBy:create(1, 0, 50, 20))",
         "50 25 10 | 100 50 20"},
        {"local a = cc.TintBy:create(1, 60, 0, 0) return at(black(), colour, a, a:clone())",
         "60 0 0 | 120 0 0"},
        {"local n = black() n:runAction(cc.TintBy:create(1, 100, 0, 0))\n"
         "stepFrames(1, 0) stepFrames(1, 0.5) n:setColor({r = 60, g = 7, b = 0})\n"
         "stepFrames(1, 0.5) return colour(n)",
         "110 7 0"},
    };
    for (const bindings_test::LuaCase& c : cases)
        EXPECT_EQ(c.expected, run(std::string(reads) + c.code)) << c.code;
}

}  // namespace

// A Sequence's or a Spawn's update(t) sets the state the composite has at
// progress t, back as well as forward: an ease whose curve swings back
// (elastic, back, bounce) over one follows the curve frame by frame, and
// so do a script's own calls of update. An instant part runs once for one
// run of its composite, however often the progress swings back over it.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

namespace {

// at(make, p) is the state (x, y, rotation, scale) a fresh make() sets on a
// fresh node by one update(p) after its start: the composite's own state
// at progress p. swing(ease, make, dt) runs ease(make()) on a node of the
// running scene in frames of dt, beside ease of a move by 1 on another,
// whose x is the curve's value, and after each frame compares the first
// node with at(make, curve): "ok" once the run is over, or the first frame
// where they differ. The curve must have gone back at least once.
const char* kCompositeProgressPrelude =
    "local function move(d, x, y) return cc.MoveBy:create(d, {x = x, y = y or 0}) end\n"
    "local function moveTo(d, x, y) return cc.MoveTo:create(d, {x = x, y = y}) end\n"
    "local function turn(d, a) return cc.RotateBy:create(d, a) end\n"
    "local function state(n)\n"
    "  return {n:getPositionX(), n:getPositionY(), n:getRotation(), n:getScaleX()}\n"
    "end\n"
    "local function differ(a, b)\n"
    "  for i = 1, 4 do if math.abs(a[i] - b[i]) > 1e-3 then return true end end\n"
    "  return false\n"
    "end\n"
    "local function show(s) return string.format('(%.3f, %.3f, %.3f, %.3f)', s[1], s[2], s[3], s[4]) end\n"
    "local function at(make, p)\n"
    "  local n, a = cc.Node:create(), make()\n"
    "  a:startWithTarget(n) a:update(p)\n"
    "  local s = state(n) a:stop()\n"
    "  return s\n"
    "end\n"
    "local function swing(ease, make, dt)\n"
    "  local d = make():getDuration()\n"
    "  local n, probe, t, last, back = cc.Node:create(), cc.Node:create(), nil, 0, false\n"
    "  scene:addChild(n) scene:addChild(probe)\n"
    "  n:runAction(ease(make())) probe:runAction(ease(move(d, 1)))\n"
    "  local function over(result) n:removeFromParent() probe:removeFromParent() return result end\n"
    "  while t == nil or t < d + 2 * dt do\n"
    "    stepFrames(1, dt) t = t and t + dt or 0\n"
    "    local p = probe:getPositionX()\n"
    "    back = back or p < last last = p\n"
    "    local want, got = at(make, p), state(n)\n"
    "    if differ(got, want) then\n"
    "      return over(string.format('at %.4f s (progress %.4f): %s where the composite there reads %s', t, "
    "p,\n"
    "        show(got), show(want)))\n"
    "    end\n"
    "  end\n"
    "  return over(back and 'ok' or 'the curve never went back')\n"
    "end\n"
    // The composites the rows ease: sequences and spawns of moves by and
    // to, turns, scales and waits, nested, and reversed.
    "local composites = {\n"
    "  function() return cc.Sequence:create(move(0.5, 8), move(0.5, 0, 8)) end,\n"
    "  function() return cc.Sequence:create(moveTo(0.25, 8, 0), moveTo(0.5, 8, 8), moveTo(0.25, 0, 0)) end,\n"
    "  function() return cc.Sequence:create(turn(0.5, 90), cc.ScaleTo:create(0.25, 2), move(0.25, 8)) end,\n"
    "  function() return cc.Spawn:create(move(1, 8), move(0.5, 0, 8), turn(0.25, 45)) end,\n"
    "  function() return cc.Spawn:create(cc.ScaleTo:create(0.5, 3), moveTo(1, 8, 8)) end,\n"
    "  function() return cc.Sequence:create(cc.Spawn:create(move(0.5, 8), turn(0.25, 90)), move(0.5, 0, 8))\n"
    "  end,\n"
    "  function() return cc.Spawn:create(cc.Sequence:create(move(0.25, 8), move(0.25, 0, 8)), turn(1, 90)) "
    "end,\n"
    "  function() return cc.Sequence:create(move(0.5, 8), cc.DelayTime:create(0.25), move(0.25, 0, 8)) end,\n"
    "  function() return cc.Spawn:create(move(1, 8), turn(0.5, 90)):reverse() end,\n"
    "  function() return cc.Sequence:create(move(0.5, 8), move(0.5, 0, 8)):reverse() end,\n"
    "}\n";

class CompositeProgressTest : public bindings_test::LuaCallTest {
protected:
    CompositeProgressTest() : LuaCallTest(kCompositeProgressPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        test_support::installStepFrames(L);
        pushRunningScene();
    }
};

// The example a new user tries: the elastic curve is 0.875 at 0.3 s, and
// the sequence under it reads there what it reads at 0.875.
TEST_F(CompositeProgressTest, AnEaseThatSwingsBackOverASequenceFollowsItsCurve) {
    expectTable({
        {"local n = cc.Node:create() scene:addChild(n)\n"
         "n:runAction(cc.EaseElasticOut:create(cc.Sequence:create(move(0.5, 8), move(0.5, 0, 8))))\n"
         "stepFrames(1, 0) stepFrames(6, 0.05)\n"
         "local read = string.format('%.2f %.2f', n:getPositionX(), n:getPositionY())\n"
         "n:removeFromParent()\n"
         "local s = at(composites[1], 0.875)\n"
         "return read, string.format('%.2f %.2f', s[1], s[2])",
         "8.00 6.00, 8.00 6.00"},
    });
}

// Every frame of every swinging ease over every composite reads the
// composite's own state at the curve's value.
TEST_F(CompositeProgressTest, EveryFrameOfASwingingEaseReadsTheCompositeAtTheCurve) {
    const char* const eases[] = {"EaseElasticOut", "EaseElasticIn", "EaseElasticInOut",
                                 "EaseBackIn",     "EaseBackOut",   "EaseBackInOut",
                                 "EaseBounceOut",  "EaseBounceIn",  "EaseBounceInOut"};
    for (const char* ease : eases) {
        for (int composite = 1; composite <= 10; ++composite) {
            const std::string make = "composites[" + std::to_string(composite) + "]";
            EXPECT_EQ("ok", run(std::string("return swing(function(a) return cc.") + ease +
                                ":create(a) end, " + make + ", 1 / 60)"))
                << ease << " over composite " << composite;
        }
    }
}

// A script's own updates, in any order and beyond 0 and 1, read what a
// fresh composite reads at each progress.
TEST_F(CompositeProgressTest, AScriptsUpdatesSetTheStateAtEachProgress) {
    expectTable({
        {"local results = {}\n"
         "for i, make in ipairs(composites) do\n"
         "  local n, a = cc.Node:create(), make()\n"
         "  a:startWithTarget(n)\n"
         "  for _, p in ipairs({0.9, 0.1, 0.6, 1, 0.3, 0.3, -0.2, 0.75, 1.2, 0.05, 0.5, 1}) do\n"
         "    a:update(p)\n"
         "    if differ(state(n), at(make, p)) then\n"
         "      results[#results + 1] = string.format('%d at %g: %s where %s', i, p, show(state(n)), "
         "show(at(make, p)))\n"
         "      break\n"
         "    end\n"
         "  end\n"
         "end\n"
         "return #results == 0 and 'ok' or table.concat(results, '; ')",
         "ok"},
    });
}

// An instant part runs once for one run of its composite, when the
// progress first reaches it, however often the progress swings back over
// it; a copy of the composite, and a run started again, run it again.
TEST_F(CompositeProgressTest, AnInstantPartRunsOnceARunUnderASwingingEase) {
    expectTable({
        // calls counts the runs of the calls of each composite after a
        // run of it under each ease, and after a second run.
        {"local calls = 0\n"
         "local function f() return cc.CallFunc:create(function() calls = calls + 1 end) end\n"
         "local makes = {\n"
         "  function() return cc.Sequence:create(move(0.5, 8), f(), move(0.5, 0, 8)) end,\n"
         "  function() return cc.Sequence:create(f(), move(0.5, 8), f(), move(0.5, 0, 8), f()) end,\n"
         "  function() return cc.Spawn:create(f(), move(1, 8), cc.Sequence:create(move(0.5, 0, 8), f())) "
         "end,\n"
         "  function() return cc.Sequence:create(cc.Sequence:create(move(0.25, 8), f()), move(0.75, 0, 8)) "
         "end,\n"
         "  function() return cc.Spawn:create(move(1, 8), cc.Sequence:create(move(0.5, 0, 8), "
         "f())):reverse() end,\n"
         "}\n"
         "local seen = {}\n"
         "for _, ease in ipairs({'EaseElasticOut', 'EaseElasticInOut', 'EaseBackIn', 'EaseBackInOut', "
         "'EaseBounceOut', 'EaseBounceInOut'}) do\n"
         "  local counts = {}\n"
         "  for _, make in ipairs(makes) do\n"
         "    calls = 0\n"
         "    local n = cc.Node:create() scene:addChild(n)\n"
         "    local a = cc[ease]:create(make())\n"
         "    local again = a:clone() again:retain()\n"
         "    n:runAction(a) stepFrames(1, 0) stepFrames(70, 1 / 60)\n"
         "    local once = calls\n"
         "    n:runAction(again) again:release() stepFrames(1, 0) stepFrames(70, 1 / 60)\n"
         "    counts[#counts + 1] = once .. '/' .. calls\n"
         "    n:removeFromParent()\n"
         "  end\n"
         "  seen[#seen + 1] = table.concat(counts, ' ')\n"
         "end\n"
         "return table.concat(seen, ', ')",
         "1/2 3/6 2/4 1/2 1/2, 1/2 3/6 2/4 1/2 1/2, 1/2 3/6 2/4 1/2 1/2, 1/2 3/6 2/4 1/2 1/2, "
         "1/2 3/6 2/4 1/2 1/2, 1/2 3/6 2/4 1/2 1/2"},
        // A script's updates that go back and forth over a call: the
        // calls so far and the node's x and y after each.
        {"local calls = 0\n"
         "local f = cc.CallFunc:create(function() calls = calls + 1 end)\n"
         "local a, n = cc.Sequence:create(move(0.5, 8), f, move(0.5, 0, 8)), cc.Node:create()\n"
         "a:startWithTarget(n)\n"
         "local seen = {}\n"
         "local function note()\n"
         "  seen[#seen + 1] = string.format('%d %g %g', calls, n:getPositionX(), n:getPositionY())\n"
         "end\n"
         "for _, p in ipairs({0.4, 0.6, 0.2, 0.9, 0.1, 1, 0.3}) do a:update(p) note() end\n"
         "a:startWithTarget(n) a:update(0.7) note()\n"
         "return table.concat(seen, '; ')",
         "0 6.4 0; 1 8 1.6; 1 3.2 0; 1 8 6.4; 1 1.6 0; 1 8 8; 1 4.8 0; 2 12.8 3.2"},
    });
}

}  // namespace

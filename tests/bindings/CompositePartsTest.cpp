// A composite's parts stop as they end: a Sequence stops each part as its
// progress leaves the part forward, before the next one starts, a Spawn
// each part at its own end, and a composite's stop stops only the parts it
// runs, so what a part's stop does (a blink's visibility, an animation's
// original frame) never undoes what came after it. An ease that swings
// back into a part starts it again. A Repeat sets its state at any
// progress, back as well as forward, and a loop passed over by the bound
// on what a step runs keeps the moves of the runs it passes over. Run
// through the director's frames on sprites of the running scene and read
// back frame by frame.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

namespace {

// a.png of the fixture folder is 32 x 16. animate(d, restore) shows A over
// the first half of d and B over the second, and gives the original frame
// back at its stop when `restore`. what(s) is the sprite's visibility ('v'
// or 'h') and the frame it shows ('A', 'B', 'o' for its original). frames(s,
// a, dt, count, between) runs a on s, steps `count` frames of dt (the first
// is a's first tick, at time 0) and answers what(s) after each, space
// apart; between(s, i), when given, runs after the i-th read, as a
// script's own change between frames.
const char* kCompositePartsPrelude =
    "local function sheet(x) return cc.SpriteFrame:create('a.png', {x = x, y = 0, width = 8, height = 8}) "
    "end\n"
    "local A, B, original = sheet(0), sheet(8), sheet(24)\n"
    "local function animate(d, restore)\n"
    "  local a = cc.Animation:create({cc.AnimationFrame:create(A, 1, {}), cc.AnimationFrame:create(B, 1, "
    "{})}, d / 2, 1)\n"
    "  a:setRestoreOriginalFrame(restore)\n"
    "  return cc.Animate:create(a)\n"
    "end\n"
    "local function sprite() local s = cc.Sprite:create() s:setSpriteFrame(original) scene:addChild(s) "
    "return s end\n"
    "local function what(s)\n"
    "  local f = s:getSpriteFrame()\n"
    "  local shown = rawequal(f, A) and 'A' or rawequal(f, B) and 'B' or rawequal(f, original) and 'o' or "
    "'?'\n"
    "  return (s:isVisible() and 'v' or 'h') .. shown\n"
    "end\n"
    "local function frames(s, a, dt, count, between)\n"
    "  s:runAction(a)\n"
    "  local seen = {}\n"
    "  for i = 1, count do\n"
    "    stepFrames(1, dt) seen[#seen + 1] = what(s)\n"
    "    if between then between(s, i) end\n"
    "  end\n"
    "  s:removeFromParent()\n"
    "  return table.concat(seen, ' ')\n"
    "end\n"
    "local function move(d, x, y) return cc.MoveBy:create(d, {x = x, y = y or 0}) end\n"
    "local function delay(d) return cc.DelayTime:create(d) end\n"
    "local function seq(...) return cc.Sequence:create(...) end\n"
    "local function near(x, said) return math.abs(x - said) <= 1e-3 * math.max(1, math.abs(said)) end\n";

class CompositePartsTest : public bindings_test::LuaCallTest {
protected:
    CompositePartsTest() : LuaCallTest(kCompositePartsPrelude, bindings_test::kFixtures) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        test_support::installStepFrames(L);
        pushRunningScene();
    }
};

// "Blink, then vanish" stays hidden once the blink is over, through the
// sequence's end and after it; so does a CallFunc that hides the node, a
// spawn, a nested sequence, a script's own hiding, and a stop of the
// sequence; an animation gives the original frame back as it ends, not
// when its composite ends, and a script's own frame set after it stays.
// Frames of 1/8 s: the blink of 0.5 s hides the node in its first half.
TEST_F(CompositePartsTest, APartsStopComesAsItEndsAndUndoesNothingAfterIt) {
    expectTable({
        {"return frames(sprite(), seq(cc.Blink:create(0.5, 1), cc.Hide:create(), delay(0.5)), 1 / 8, 10)",
         "ho ho ho vo ho ho ho ho ho ho"},
        {"local s = sprite()\n"
         "local hide = cc.CallFunc:create(function() s:setVisible(false) end)\n"
         "return frames(s, seq(cc.Blink:create(0.5, 1), hide, delay(0.5)), 1 / 8, 10)",
         "ho ho ho vo ho ho ho ho ho ho"},
        {"return frames(sprite(), cc.Spawn:create(cc.Blink:create(0.5, 1), seq(delay(0.75), "
         "cc.Hide:create()), delay(1)), 1 / 8, 10)",
         "ho ho ho vo vo vo ho ho ho ho"},
        {"return frames(sprite(), seq(seq(cc.Blink:create(0.5, 1), delay(0.25)), cc.Hide:create(), "
         "delay(0.25)), 1 / 8, 10)",
         "ho ho ho vo vo vo ho ho ho ho"},
        // The script hides the node after the blink.
        {"return frames(sprite(), seq(cc.Blink:create(0.5, 1), delay(0.5)), 1 / 8, 10,\n"
         "  function(s, i) if i == 6 then s:setVisible(false) end end)",
         "ho ho ho vo vo vo ho ho ho ho"},
        // The script stops the sequence after its Hide.
        {"return frames(sprite(), seq(cc.Blink:create(0.5, 1), cc.Hide:create(), delay(1)), 1 / 8, 10,\n"
         "  function(s, i) if i == 6 then s:stopAllActions() end end)",
         "ho ho ho vo ho ho ho ho ho ho"},
        {"return frames(sprite(), seq(animate(0.5, true), delay(0.5)), 1 / 8, 10)",
         "vA vA vB vB vo vo vo vo vo vo"},
        {"return frames(sprite(), cc.Spawn:create(animate(0.5, true), delay(1)), 1 / 8, 10)",
         "vA vA vB vB vo vo vo vo vo vo"},
        // The script shows A after the animation.
        {"return frames(sprite(), seq(animate(0.5, true), delay(0.5)), 1 / 8, 10,\n"
         "  function(s, i) if i == 6 then s:setSpriteFrame(A) end end)",
         "vA vA vB vB vo vo vA vA vA vA"},
        // An idle loop rests on the sprite's own frame.
        {"return frames(sprite(), cc.RepeatForever:create(seq(animate(0.5, true), delay(0.5))), 1 / 8, 14)",
         "vA vA vB vB vo vo vo vo vA vA vB vB vo vo"},
        // One animation twice: its second run starts from the original frame.
        {"local a = animate(0.5, true) return frames(sprite(), seq(a, a), 1 / 8, 10)",
         "vA vA vB vB vA vA vB vB vo vo"},
    });
}

// One action in two sequences on two nodes, one after the other: the first
// sequence stops it as it leaves it, before the second starts it, and not
// again at its own end, so the second node goes the whole way.
TEST_F(CompositePartsTest, ASharedPartRunsWholeInEachSequence) {
    expectTable({
        {"local shared = move(1, 10)\n"
         "local one, two = sprite(), sprite()\n"
         "one:runAction(seq(shared, move(0.5, 0, 5))) two:runAction(seq(move(1, 0, 3), shared))\n"
         "stepFrames(1, 0) stepFrames(40, 1 / 16)\n"
         "local function at(n) return n:getPositionX() .. ' ' .. n:getPositionY() end\n"
         "local read = at(one) .. ', ' .. at(two)\n"
         "one:removeFromParent() two:removeFromParent()\n"
         "return read",
         "10 5, 10 3"},
    });
}

// Under an ease that swings (back out, elastic out, back in-out), every
// frame reads the composite's state at the curve: an animation that ended
// shows the original frame, one the curve swings back into shows its
// frames again, and a blink does the same with the node's visibility.
// swing(ease, make, said) runs ease(make()) on a sprite beside ease of a
// move by 1 on another node, whose x is the curve's value, and after each
// frame of 1/60 s compares what(sprite) with said(curve): "ok" once the
// run is over, or the first frame where they differ.
TEST_F(CompositePartsTest, AnEaseThatSwingsStartsAndStopsThePartsItCrosses) {
    // The frames of the prelude are made anew for each snippet: the
    // helpers come with each.
    const std::string swing =
        "local function swing(ease, make, said)\n"
        "  local a = make() local d = a:getDuration()\n"
        "  local s, probe, t = sprite(), cc.Node:create(), nil\n"
        "  scene:addChild(probe)\n"
        "  s:runAction(ease(a)) probe:runAction(ease(move(d, 1)))\n"
        "  local function over(r) s:removeFromParent() probe:removeFromParent() return r end\n"
        "  while t == nil or t < d + 0.05 do\n"
        "    stepFrames(1, 1 / 60) t = t and t + 1 / 60 or 0\n"
        "    local p = probe:getPositionX()\n"
        "    if what(s) ~= said(p) then\n"
        "      return over(string.format('at %.4f s (progress %.4f): %s where %s', t, p, what(s), said(p)))\n"
        "    end\n"
        "  end\n"
        "  return over('ok')\n"
        "end\n"
        "local function blinkAt(u, times)\n"
        "  if u >= 1 then return 'vo' end\n"
        "  local slice = 1 / times\n"
        "  return math.fmod(math.max(u, 0), slice) > slice / 2 and 'vo' or 'ho'\n"
        "end\n"
        "local function shownAt(u) if u >= 1 then return 'vo' end return u < 0.5 and 'vA' or 'vB' end\n";
    struct Composite {
        const char* make;
        const char* said;  // what the sprite reads at the composite's progress p
    };
    const Composite composites[] = {
        {"function() return seq(animate(0.9, true), delay(0.1)) end",
         "function(p) return shownAt(p / 0.9) end"},
        {"function() return cc.Spawn:create(animate(0.45, true), delay(1)) end",
         "function(p) return shownAt(p / 0.45) end"},
        {"function() return seq(delay(0.5), animate(0.4, true), delay(0.1)) end",
         "function(p) if p < 0.5 then return 'vo' end return shownAt((p - 0.5) / 0.4) end"},
        {"function() return seq(cc.Blink:create(0.9, 3), delay(0.1)) end",
         "function(p) return blinkAt(p / 0.9, 3) end"},
    };
    const char* const eases[] = {"EaseBackOut", "EaseElasticOut", "EaseBackInOut"};
    for (const char* ease : eases)
        for (const Composite& composite : composites)
            EXPECT_EQ("ok", run(swing + "return swing(function(a) return cc." + ease + ":create(a) end, " +
                                composite.make + ", " + composite.said + ")"))
                << ease << " over " << composite.make;
}

// A part that an ease swings back into reads its target again where it
// restores what it read: a blink that the curve takes past its end (so the
// Hide after it runs) and then back into starts again on the hidden node,
// and leaves it hidden at its second end; the Hide runs once. Frames of
// 1/60 s over 1.5 s; the last read counts.
TEST_F(CompositePartsTest, APartStartedAgainReadsItsTargetAgain) {
    // last(ease, make) runs ease(make(s)) on a fresh sprite s.
    const std::string last =
        "local function last(ease, make) local s = sprite()\n"
        "  local seen = frames(s, cc[ease]:create(make(s)), 1 / 60, 90) return seen:match('(%S+)$') end\n";
    struct Case {
        const char* make;
        const char* last;
    };
    const Case cases[] = {
        {"function() return seq(cc.Blink:create(0.5, 3), cc.Hide:create()) end", "ho"},
        {"function(s) return seq(cc.Blink:create(0.5, 3), cc.CallFunc:create(function() s:setVisible(false) "
         "end)) end",
         "ho"},
        {"function() return seq(move(0.25, 10), cc.Blink:create(0.5, 3), cc.Hide:create()) end", "ho"},
        {"function() return seq(cc.Blink:create(0.5, 3), cc.Hide:create(), cc.Show:create()) end", "vo"},
        // An animation reads the frame it gives back again in the same way.
        {"function(s) return seq(animate(0.5, true), cc.CallFunc:create(function() s:setSpriteFrame(B) end)) "
         "end",
         "vB"},
    };
    for (const char* ease : {"EaseElasticOut", "EaseBackOut"})
        for (const Case& c : cases)
            EXPECT_EQ(c.last, run(last + "return last('" + ease + "', " + c.make + ")"))
                << ease << " over " << c.make;
}

// A Repeat under an ease that swings reads at every frame what the repeat
// reads at the curve: the runs before the one the curve is in, and that
// one at its own progress, beyond the ends too (the first and last runs go
// on with the curve). An instant part runs once a run of the repeat,
// however often the curve swings back over it.
TEST_F(CompositePartsTest, ARepeatUnderASwingingEaseFollowsItsCurve) {
    // follow(ease, times) runs ease(Repeat(there, times)) beside ease of a
    // move by 1, and compares each frame's x and y with those `times` runs
    // of there (8 right over half a second, then 8 up) read at the curve.
    ASSERT_EQ("",
              run("calls = 0\n"
                  "function there() return seq(move(0.5, 8), cc.CallFunc:create(function() calls = calls + 1 "
                  "end), move(0.5, 0, 8)) end\n"
                  "function follow(ease, times)\n"
                  "  local e = cc[ease]\n"
                  "  local n, probe, t = sprite(), cc.Node:create(), nil\n"
                  "  scene:addChild(probe) calls = 0\n"
                  "  n:runAction(e:create(cc.Repeat:create(there(), times)))\n"
                  "  probe:runAction(e:create(move(times, 1)))\n"
                  "  local function over(r) n:removeFromParent() probe:removeFromParent() return r end\n"
                  "  while t == nil or t < times + 0.05 do\n"
                  "    stepFrames(1, 1 / 60) t = t and t + 1 / 60 or 0\n"
                  "    local runs = probe:getPositionX() * times\n"
                  "    local at = math.max(0, math.min(times - 1, math.floor(runs)))\n"
                  "    local l = runs - at\n"
                  "    local x, y = 8 * at + 8 * math.min(2 * l, 1), 8 * at + 8 * math.max(0, 2 * l - 1)\n"
                  "    if not (near(n:getPositionX(), x) and near(n:getPositionY(), y)) then\n"
                  "      return over(string.format('at %.4f s (runs %.4f): (%.3f, %.3f) where (%.3f, %.3f)', "
                  "t, runs,\n"
                  "        n:getPositionX(), n:getPositionY(), x, y))\n"
                  "    end\n"
                  "  end\n"
                  "  return over(calls == times and 'ok' or (calls .. ' calls in ' .. times .. ' runs'))\n"
                  "end\n"));
    const char* const eases[] = {"EaseElasticOut", "EaseBackOut",      "EaseBackInOut",
                                 "EaseElasticIn",  "EaseElasticInOut", "EaseBounceOut"};
    for (const char* ease : eases)
        for (int times : {2, 5, 10})
            EXPECT_EQ("ok", run(std::string("return follow('") + ease + "', " + std::to_string(times) + ")"))
                << ease << " over " << times << " runs";
}

// A loop the bound on what one step runs passes over ends where its runs
// would have put its target: the moves, turns, tints and scales of the runs
// passed over count (their instant parts are not called), over one long
// frame and at a time scale of 1e30, for loops nested and side by side,
// each keeping its time. The step stays bounded: a loop of tiny runs of a
// call makes at most 100,000 calls a frame.
TEST_F(CompositePartsTest, ALoopPassedOverByTheBoundKeepsItsMoves) {
    // after(a, ...) runs a on a fresh sprite at (0, 0) and answers its x and
    // y after a first tick and each frame of the times given.
    ASSERT_EQ("", run("function after(a, ...)\n"
                      "  local n, seen = sprite(), {} n:runAction(a) stepFrames(1, 0)\n"
                      "  for _, dt in ipairs({...}) do\n"
                      "    stepFrames(1, dt)\n"
                      "    seen[#seen + 1] = string.format('%.2f %.2f', n:getPositionX(), n:getPositionY())\n"
                      "  end\n"
                      "  n:removeFromParent() cc.Director:getInstance():getScheduler():setTimeScale(1)\n"
                      "  return table.concat(seen, ', ')\n"
                      "end\n"
                      "function right(times) return cc.Repeat:create(move(0.001, 1), times) end\n"
                      "function up(times) return cc.Repeat:create(move(0.001, 0, 1), times) end\n"));
    expectTable({
        {"return after(right(5000), 2, 4)", "2000.00 0.00, 5000.00 0.00"},
        {"cc.Director:getInstance():getScheduler():setTimeScale(1e30) return after(right(5000), 1 / 60)",
         "5000.00 0.00"},
        {"local n = sprite() n:runAction(cc.RepeatForever:create(move(0.001, 1))) stepFrames(1, 0)\n"
         "stepFrames(1, 2) local a = near(n:getPositionX(), 2000)\n"
         "stepFrames(1, 0.5) local b = near(n:getPositionX(), 2500) n:removeFromParent() return a, b",
         "true, true"},
        // Side by side, each keeps its time.
        {"return after(cc.Spawn:create(right(5000), up(5000)), 2, 4)", "2000.00 2000.00, 5000.00 5000.00"},
        {"return after(cc.Spawn:create(right(5000), cc.Sequence:create(delay(1), up(2000))), 2, 4)",
         "2000.00 1000.00, 5000.00 2000.00"},
        // Nested: each run moves 1 right, then 2 up in two runs of its own.
        {"return after(cc.Repeat:create(seq(move(0.001, 1), cc.Repeat:create(move(0.0005, 0, 1), 2)), 2500), "
         "2, 4)",
         "1000.00 2000.00, 2500.00 5000.00"},
        // A move to a point ends each run where it goes.
        {"return after(cc.Repeat:create(seq(cc.MoveTo:create(0.001, {x = 7, y = 7}), move(0.001, 1)), 5000), "
         "20)",
         "8.00 7.00"},
        {"return after(cc.Speed:create(cc.Repeat:create(seq(move(0.001, 1), move(0.001, 0, 1)), 2000), 0.5), "
         "2, 10)",
         "500.00 500.00, 2000.00 2000.00"},
    });
    expectTable({
        {"local n = sprite() n:setColor({r = 0, g = 0, b = 0})\n"
         "n:runAction(cc.Repeat:create(cc.TintBy:create(0.001, 1, 0, 0), 5000)) stepFrames(1, 0) "
         "stepFrames(1, "
         "10)\n"
         "local c = n:getColor() n:removeFromParent() return c.r",
         "136"},
        {"local n = sprite() n:runAction(cc.Repeat:create(cc.RotateBy:create(0.001, 1), 5000))\n"
         "stepFrames(1, 0) stepFrames(1, 10) local r = n:getRotation() n:removeFromParent() return r",
         "5000"},
        {"local n = sprite() n:runAction(cc.Repeat:create(cc.ScaleBy:create(0.001, 1.001), 5000))\n"
         "stepFrames(1, 0) stepFrames(1, 10) local s = n:getScaleX() n:removeFromParent()\n"
         "return near(s, 1.001 ^ 5000)",
         "true"},
        // The calls of the runs passed over are not made.
        {"local calls = 0\n"
         "local f = cc.CallFunc:create(function() calls = calls + 1 end)\n"
         "local n = sprite() n:runAction(cc.Repeat:create(seq(f, move(0.001, 1)), 5000))\n"
         "stepFrames(1, 0) stepFrames(1, 2) local x = n:getPositionX() n:removeFromParent()\n"
         "return near(x, 2000), calls > 0 and calls <= 1010",
         "true, true"},
        {"local calls = 0\n"
         "local tiny = seq(cc.CallFunc:create(function() calls = calls + 1 end), delay(1e-10))\n"
         "local n = sprite() n:runAction(cc.RepeatForever:create(cc.Repeat:create(tiny, 10000)))\n"
         "stepFrames(1, 0) local most = 0\n"
         "for _ = 1, 5 do calls = 0 stepFrames(1, 1 / 60) most = math.max(most, calls) end\n"
         "n:removeFromParent() return most > 0 and most <= 100000",
         "true"},
    });
}

}  // namespace

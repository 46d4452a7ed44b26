// A loop keeps its time: each run of a repeated action takes exactly its
// duration, and the time a frame goes past the end of one run carries into
// the next, however many runs that frame covers. Loops of sequences, eases
// and speeds run through the director's frames, at even and uneven frame
// times and at frames longer than one run or many, and are read back
// against what their durations say; a step still ends however small the
// duration.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

namespace {

// thereAndBack() moves 16 out over a second and 16 back over the next;
// eased() moves 16 over a second under the in-out curve of rate 2. say
// gives what their durations say x is after t seconds of loops of them.
// Each run below puts the action on a fresh node of the running scene and
// steps frames through the director: the first frame's step is the
// action's first tick, at time 0, and each frame after it adds its time.
// readAt(a, dt, ...) reads x at each of the times given, frames of dt
// apart; follow(a, frames, count, said) steps `count` frames whose times
// are those of `frames` in turn, and after each compares x with said(t):
// "ok", or the first time where they differ.
const char* kActionLoopTimePrelude =
    "local function move(d, x) return cc.MoveBy:create(d, {x = x, y = 0}) end\n"
    "local function thereAndBack() return cc.Sequence:create(move(1, 16), move(1, -16)) end\n"
    "local function eased() return cc.EaseInOut:create(move(1, 16), 2) end\n"
    "local function inOut(p) if p < 0.5 then return (2 * p) ^ 2 / 2 end return 1 - (2 - 2 * p) ^ 2 / 2 end\n"
    "local say = {\n"
    "  thereAndBack = function(t) local p = t % 2 if p <= 1 then return 16 * p end return 32 - 16 * p end,\n"
    "  eased = function(t) local k = math.floor(t) return 16 * k + 16 * inOut(t - k) end,\n"
    "  moves = function(t) return 16 * t end,\n"
    "}\n"
    "local function runOnStage(a)\n"
    "  local n = cc.Node:create() scene:addChild(n) n:runAction(a)\n"
    "  return n\n"
    "end\n"
    "local function readAt(a, dt, ...)\n"
    "  local n, t, read = runOnStage(a), nil, {}\n"
    "  for _, at in ipairs({...}) do\n"
    "    while t == nil or t < at - 1e-9 do stepFrames(1, dt) t = t and t + dt or 0 end\n"
    "    read[#read + 1] = n:getPositionX()\n"
    "  end\n"
    "  n:removeFromParent()\n"
    "  return table.concat(read, ' ')\n"
    "end\n"
    "local function follow(a, frames, count, said)\n"
    "  local n, t = runOnStage(a), nil\n"
    "  for i = 1, count do\n"
    "    local dt = frames[(i - 1) % #frames + 1]\n"
    "    stepFrames(1, dt) t = t and t + dt or 0\n"
    "    local x, y = n:getPositionX(), said(t)\n"
    "    if math.abs(x - y) > 1e-3 then\n"
    "      n:removeFromParent()\n"
    "      return string.format('at %.4f s: x %.4f where the durations say %.4f', t, x, y)\n"
    "    end\n"
    "  end\n"
    "  n:removeFromParent()\n"
    "  return 'ok'\n"
    "end\n";

class ActionLoopTimeTest : public bindings_test::LuaCallTest {
protected:
    ActionLoopTimeTest() : LuaCallTest(kActionLoopTimePrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        test_support::installStepFrames(L);
        pushRunningScene();
    }
};

// The examples a new user tries: the reads the durations give, for the
// action, through a speed and for its copy.
TEST_F(ActionLoopTimeTest, LoopsReadWhatTheirDurationsSay) {
    expectTable({
        {"return readAt(cc.RepeatForever:create(thereAndBack()), 1 / 16, 2.4375, 4.625)", "7 10"},
        {"return readAt(cc.RepeatForever:create(thereAndBack()):clone(), 1 / 16, 2.4375, 4.625)", "7 10"},
        {"return readAt(cc.Speed:create(cc.RepeatForever:create(thereAndBack()), 2), 1 / 16, 1.25, 2.4375)",
         "8 14"},
        {"return readAt(cc.Speed:create(cc.RepeatForever:create(thereAndBack()), 2):clone(), 1 / 16, 1.25, "
         "2.4375)",
         "8 14"},
        // 19.78, 39.03 and 73.88 by the curve.
        {"local read = readAt(cc.RepeatForever:create(eased()), 1 / 32, 1.34375, 2.46875, 4.5625)\n"
         "return (read:gsub('[%d.]+', function(x) return math.floor(x + 0.5) end))",
         "20 39 74"},
        // A frame that ends a loop exactly starts the next one at once.
        {"return readAt(cc.RepeatForever:create(move(0.5, 16)), 0.25, 0.5, 0.75, 1, 1.25)", "16 24 32 40"},
    });
}

// Every frame of a run agrees with the durations: frames of a 60 Hz
// display, uneven ones, frames longer than one loop and frames of many
// loops each.
TEST_F(ActionLoopTimeTest, EveryFrameAgreesWithTheDurations) {
    struct Loop {
        const char* make;
        const char* said;
    };
    const Loop loops[] = {
        {"cc.RepeatForever:create(thereAndBack())", "say.thereAndBack"},
        {"cc.RepeatForever:create(eased())", "say.eased"},
        {"cc.RepeatForever:create(move(1, 16))", "say.moves"},
        {"cc.RepeatForever:create(cc.Sequence:create(eased(), move(1, 16)))",
         "function(t) local k = math.floor(t / 2) return 32 * k + say.eased(math.min(t - 2 * k, 1)) "
         "+ 16 * math.max(t - 2 * k - 1, 0) end"},
        {"cc.Speed:create(cc.RepeatForever:create(thereAndBack()), 2)",
         "function(t) return say.thereAndBack(2 * t) end"},
        {"cc.Speed:create(cc.RepeatForever:create(eased()), 0.5)", "function(t) return say.eased(t / 2) end"},
        {"cc.RepeatForever:create(thereAndBack()):clone()", "say.thereAndBack"},
        {"cc.RepeatForever:create(eased()):clone()", "say.eased"},
        {"cc.RepeatForever:create(eased():clone())", "say.eased"},
        {"cc.RepeatForever:create(cc.Spawn:create(eased(), cc.DelayTime:create(0.5)))", "say.eased"},
    };
    struct Frames {
        const char* times;
        int count;
    };
    const Frames frames[] = {
        {"{1 / 60}", 600}, {"{1 / 60, 1 / 30, 0.007, 0.05, 1 / 45}", 400},
        {"{2.5}", 12},     {"{0.25, 3.75, 1 / 60}", 30},
        {"{100.25}", 6},
    };
    for (const Loop& loop : loops) {
        for (const Frames& f : frames) {
            EXPECT_EQ("ok", run(std::string("return follow(") + loop.make + ", " + f.times + ", " +
                                std::to_string(f.count) + ", " + loop.said + ")"))
                << loop.make << " by frames of " << f.times;
        }
    }
}

// What runs at each loop's start runs once a loop, however many loops a
// frame covers; a loop of no time runs once a frame, and a loop of almost
// none runs a bounded number of times a frame, so every frame ends, with
// the moves of the loops it passes over.
TEST_F(ActionLoopTimeTest, AFrameRunsEachLoopItCoversAndEnds) {
    expectTable({
        {"local calls = 0\n"
         "local loop = cc.Sequence:create(cc.CallFunc:create(function() calls = calls + 1 end), "
         "cc.DelayTime:create(0.5))\n"
         "local n, seen = runOnStage(cc.RepeatForever:create(loop)), {}\n"
         "for _, dt in ipairs({0, 10, 0.2, 0.2, 0.2, 7.25}) do stepFrames(1, dt) seen[#seen + 1] = calls "
         "end\n"
         "return table.concat(seen, ' ')",
         "1 21 21 21 22 36"},
        {"local n = runOnStage(cc.RepeatForever:create(move(0, 1)))\n"
         "stepFrames(3, 1 / 60) local a = n:getPositionX()\n"
         "stepFrames(2, 100) return a, n:getPositionX()",
         "3, 5"},
        {"local n = runOnStage(cc.RepeatForever:create(move(1e-7, 1)))\n"
         "local function near(x, said) return math.abs(x / said - 1) < 1e-3 end\n"
         "stepFrames(2, 1 / 60) local a = near(n:getPositionX(), 1 / 60 / 1e-7)\n"
         "stepFrames(1, 1e6) return a, near(n:getPositionX(), 1e6 / 1e-7)",
         "true, true"},
        {"local n = runOnStage(cc.Speed:create(cc.RepeatForever:create(move(1, 1)), 1e30))\n"
         "stepFrames(3, 1 / 60) return math.abs(n:getPositionX() / (2e30 / 60) - 1) < 1e-3",
         "true"},
    });
}

}  // namespace

// A spawn's reverse retraces the spawn backwards: each part's reverse ends
// at the spawn's end, as the part began at its start, so a shorter part's
// reverse waits out the difference first. Spawns of unequal parts run with
// their reverses after them through the director's frames, and each frame
// of the reverse is read against the frame as far before the spawn's end.
#include <gtest/gtest.h>

#include <string>

#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

namespace {

// move, turn and scale make the By actions the rows use. back(s, dt)
// runs s and then its reverse on a fresh node of the running scene, in
// frames of dt (the first frame is the first tick, at time 0), and reads
// the node's x, y, rotation and scale at every frame: "ok" when the frame
// at time 2d - t reads what the frame at t did (d the spawn's duration),
// else the first frame that differs. readAt(a, dt, ...) reads x and the
// rotation at each time given. calls(s) runs s and its reverse with a
// call that notes the time of each of its runs.
const char* kSpawnReversePrelude =
    "local function move(d, x, y) return cc.MoveBy:create(d, {x = x, y = y or 0}) end\n"
    "local function turn(d, a) return cc.RotateBy:create(d, a) end\n"
    "local function scale(d, s) return cc.ScaleBy:create(d, s) end\n"
    "local function state(n)\n"
    "  return {n:getPositionX(), n:getPositionY(), n:getRotation(), n:getScaleX()}\n"
    "end\n"
    "local function onStage(a)\n"
    "  local n = cc.Node:create() scene:addChild(n) n:runAction(a)\n"
    "  return n\n"
    "end\n"
    "local function back(s, dt)\n"
    "  local frames = math.floor(2 * s:getDuration() / dt + 0.5)\n"
    "  local n, read = onStage(cc.Sequence:create(s, s:reverse())), {}\n"
    "  for k = 0, frames do stepFrames(1, dt) read[k] = state(n) end\n"
    "  n:removeFromParent()\n"
    "  for k = 0, frames do\n"
    "    local a, b = read[k], read[frames - k]\n"
    "    for i = 1, 4 do\n"
    "      if math.abs(a[i] - b[i]) > 1e-3 then\n"
    "        return string.format('at %.4f s: %.3f %.3f %.3f %.3f where at %.4f s: %.3f %.3f %.3f %.3f',\n"
    "          k * dt, a[1], a[2], a[3], a[4], (frames - k) * dt, b[1], b[2], b[3], b[4])\n"
    "      end\n"
    "    end\n"
    "  end\n"
    "  return 'ok'\n"
    "end\n"
    "local function readAt(a, dt, ...)\n"
    "  local n, t, read = onStage(a), nil, {}\n"
    "  for _, at in ipairs({...}) do\n"
    "    while t == nil or t < at - 1e-9 do stepFrames(1, dt) t = t and t + dt or 0 end\n"
    "    read[#read + 1] = string.format('%g %g', n:getPositionX(), n:getRotation())\n"
    "  end\n"
    "  n:removeFromParent()\n"
    "  return table.concat(read, ', ')\n"
    "end\n"
    "local function calls(make, dt)\n"
    "  local t, seen = 0, {}\n"
    "  local s = make(cc.CallFunc:create(function() seen[#seen + 1] = t end))\n"
    "  local d, n = s:getDuration(), onStage(cc.Sequence:create(s, s:reverse()))\n"
    "  stepFrames(1, dt)\n"
    "  while t < 2 * d + dt do t = t + dt stepFrames(1, dt) end\n"
    "  n:removeFromParent()\n"
    "  return table.concat(seen, ' ')\n"
    "end\n";

class SpawnReverseTest : public bindings_test::LuaCallTest {
protected:
    SpawnReverseTest() : LuaCallTest(kSpawnReversePrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        test_support::installStepFrames(L);
        pushRunningScene();
    }
};

// The example a new user tries: a second's move beside half a second's
// turn, reversed after it, reads at 1.25 s what the spawn read at 0.75 s.
TEST_F(SpawnReverseTest, AReverseReadsWhatTheSpawnReadAsFarBeforeItsEnd) {
    expectTable({
        {"local s = cc.Spawn:create(move(1, 16), turn(0.5, 90))\n"
         "return readAt(cc.Sequence:create(s, s:reverse()), 1 / 16, 0.75, 1.25, 1.5, 1.75, 2)",
         "12 90, 12 90, 8 90, 4 45, 0 0"},
        {"local s = cc.Spawn:create(turn(0.5, 90), move(1, 16))\n"
         "return s:reverse():getDuration(), readAt(s:reverse(), 1 / 16, 0.25, 0.5, 0.75)",
         "1, -4 0, -8 0, -12 -45"},
    });
}

// Every frame of the reverse mirrors the spawn's, whatever the parts'
// lengths and order, their kinds, composites among them, and for the
// spawn's copy and the reverse of its reverse.
TEST_F(SpawnReverseTest, EveryFrameOfTheReverseMirrorsTheSpawn) {
    const char* const spawns[] = {
        "cc.Spawn:create(move(1, 16), turn(0.5, 90))",
        "cc.Spawn:create(turn(0.5, 90), move(1, 16))",
        "cc.Spawn:create(move(1, 16), turn(0.25, 40), scale(0.5, 2))",
        "cc.Spawn:create(scale(0.75, 0.5), turn(1.5, -120), cc.DelayTime:create(0.25))",
        "cc.Spawn:create(cc.Sequence:create(turn(0.25, 30), turn(0.25, -60)), move(1, 16, 8))",
        "cc.Spawn:create(cc.Spawn:create(move(0.5, 8), turn(0.25, 45)), scale(1, 3))",
        "cc.Spawn:create(cc.EaseIn:create(turn(0.5, 90), 2), move(1, 16))",
        "cc.Spawn:create(move(1, 16), turn(0.5, 90)):clone()",
        "cc.Spawn:create(move(1, 16), turn(0.5, 90)):reverse():reverse()",
    };
    const char* const frameTimes[] = {"1 / 16", "1 / 60"};
    for (const char* spawn : spawns)
        for (const char* dt : frameTimes)
            EXPECT_EQ("ok", run(std::string("return back(") + spawn + ", " + dt + ")"))
                << spawn << " by frames of " << dt;
}

// A call runs at the spawn's start and its reverse at the reverse's end,
// where the spawn's start comes back.
TEST_F(SpawnReverseTest, AnInstantPartsReverseRunsAtTheEnd) {
    expectTable({
        {"return calls(function(f) return cc.Spawn:create(f, move(1, 16)) end, 1 / 4)", "0 2"},
        {"return calls(function(f)\n"
         "  return cc.Spawn:create(move(1.5, 16), cc.Sequence:create(move(0.5, 4), f))\n"
         "end, 1 / 4)",
         "0.5 2.5"},
    });
}

}  // namespace

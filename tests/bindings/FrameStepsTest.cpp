// The steps of a frame: the actions first, then the updates by priority
// (lower first, equal ones in the order they were scheduled), then the
// scheduled functions, all with the time scale's time. A node's update is
// called in every frame from the next one on, with that frame's time. The
// cases run real frames through the director with the frame time they
// choose, and read back what each frame did.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "bindings/lua_module_entries.h"
#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/Frames.h"

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

namespace {

// The prelude runs before each snippet: what it keeps lasts from one to the
// next. log(x) notes x; logged() answers the notes so far, space apart, and
// forgets them. node() is a fresh node on the running scene;
// update(n, p, name) gives n an update at priority p that logs name;
// every(f) schedules f as a script function called every frame, and
// done() unschedules what every() scheduled and takes the nodes off.
const char* kFrameStepsPrelude =
    "notes, nodes, entries = notes or {}, nodes or {}, entries or {}\n"
    "function log(x) notes[#notes + 1] = tostring(x) end\n"
    "function logged() local s = table.concat(notes, ' ') notes = {} return s end\n"
    "function node() local n = cc.Node:create() scene:addChild(n) nodes[#nodes + 1] = n return n end\n"
    "function update(n, p, name) n:scheduleUpdateWithPriorityLua(function() log(name) end, p) end\n"
    "scheduler = cc.Director:getInstance():getScheduler()\n"
    "function every(f) entries[#entries + 1] = scheduler:scheduleScriptFunc(f, 0, false) end\n"
    "function done(...)\n"
    "  for _, id in ipairs(entries) do scheduler:unscheduleScriptEntry(id) end\n"
    "  for _, n in ipairs(nodes) do n:unscheduleUpdate() n:removeFromParent() end\n"
    "  entries, nodes = {}, {} scheduler:setTimeScale(1)\n"
    "  return ...\n"
    "end\n";

class FrameStepsTest : public bindings_test::LuaCallTest {
protected:
    FrameStepsTest() : LuaCallTest(kFrameStepsPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        test_support::installStepFrames(L);
        pushRunningScene();
    }
};

// Updates at several priorities: lower first in every frame, equal ones in
// the order scheduled, however they were scheduled; all before the
// scheduled functions.
TEST_F(FrameStepsTest, UpdatesRunByPriorityLowerFirst) {
    expectTable({
        {"update(node(), 5, 5) update(node(), -5, -5) update(node(), 0, 0) stepFrames(2) return "
         "done(logged())",
         "-5 0 5 -5 0 5"},
        {"update(node(), 1, 'a') update(node(), 0, 'b') update(node(), 1, 'c') update(node(), 0, 'd') "
         "update(node(), -2147483648, 'low') update(node(), 2147483647, 'high') "
         "stepFrames(1) return done(logged())",
         "low b d a c high"},
        // Scheduled again at another priority, an update takes its place
        // among that priority's, last.
        {"local a, b, c = node(), node(), node() update(a, 0, 'a') update(b, 1, 'b') update(c, 1, 'c') "
         "stepFrames(1) log('|') update(a, 1, 'a') stepFrames(1) return done(logged())",
         "a b c | b c a"},
        // A paused node's update comes back to its place.
        {"local a, b = node(), node() update(a, 1, 'a') update(b, 2, 'b') stepFrames(1) "
         "a:pause() stepFrames(1) a:resume() stepFrames(1) return done(logged())",
         "a b b a b"},
        // Scheduled during a frame, at a priority before the one running:
        // first called in the next frame, in its place.
        {"local a, b = node(), node() "
         "a:scheduleUpdateWithPriorityLua(function() log('a') update(b, -1, 'b') end, 0) "
         "stepFrames(2) return done(logged())",
         "a b a"},
        // The updates come before the scheduled functions, whenever scheduled.
        {"every(function() log('f') end) update(node(), 9, 'u') stepFrames(3) return done(logged())",
         "u u f u f"},
    });
}

// A node's update, the engine's own with priority among script updates.
class LoggingNode : public veng::Node {
public:
    LoggingNode(lua_State* L, std::string name) : _L(L), _name(std::move(name)) {}
    void update(float dt) override {
        lua_getglobal(_L, "log");
        lua_pushstring(_L, (_name + "@" + std::to_string(dt)).c_str());
        lua_call(_L, 1, 0);
    }

private:
    lua_State* _L;
    const std::string _name;
};

TEST_F(FrameStepsTest, TheEnginesOwnUpdateTakesItsPriority) {
    veng::Node* scene = global<veng::Node>("scene");
    auto* low = new LoggingNode(L, "low");
    auto* plain = new LoggingNode(L, "plain");
    scene->addChild(low);
    scene->addChild(plain);
    low->release();
    plain->release();
    ASSERT_EQ("", run("update(node(), -1, -1) update(node(), 1, 1)"));
    plain->scheduleUpdate();
    low->scheduleUpdateWithPriority(-2);
    test_support::stepFrames(1, 0.25f);
    EXPECT_EQ("low@0.250000 -1 plain@0.250000 1", run("return logged()"));
    // Scheduled again at the same priority it stays where it is.
    low->scheduleUpdateWithPriority(-2);
    test_support::stepFrames(1, 0.5f);
    EXPECT_EQ("low@0.500000 -1 plain@0.500000 1", run("return logged()"));
    low->removeFromParent();
    plain->removeFromParent();
    EXPECT_EQ("", run("return done(logged())"));
}

// A node's update is called in the first frame after it was scheduled, and
// in every frame after, each with its frame's time; an update that adds up
// its times has the time of every frame since.
TEST_F(FrameStepsTest, ANodesUpdateIsCalledFromTheNextFrameWithItsTime) {
    expectTable({
        {"local times = {} node():scheduleUpdateWithPriorityLua(function(dt) times[#times + 1] = dt end, 0) "
         "for _, dt in ipairs({0.25, 0.5, 0.125}) do stepFrames(1, dt) end "
         "return done(table.concat(times, ' '))",
         "0.25 0.5 0.125"},
        {"local sum = 0 node():scheduleUpdateWithPriorityLua(function(dt) sum = sum + dt end, 0) "
         "stepFrames(16, 1 / 16) return done(sum)",
         "1"},
        // Scheduled inside a frame (by another node's update, and by an
        // action): first called in the next frame, with its time.
        {"local n, times = node(), {} local started = false "
         "node():scheduleUpdateWithPriorityLua(function() if not started then started = true "
         "  n:scheduleUpdateWithPriorityLua(function(dt) times[#times + 1] = dt end, -1) end end, 0) "
         "for _, dt in ipairs({0.25, 0.5, 0.125}) do stepFrames(1, dt) end "
         "return done(table.concat(times, ' '))",
         "0.5 0.125"},
        {"local n, times = node(), {} "
         "n:runAction(cc.CallFunc:create(function() "
         "  n:scheduleUpdateWithPriorityLua(function(dt) times[#times + 1] = dt end, 0) end)) "
         "for _, dt in ipairs({0.25, 0.5, 0.125}) do stepFrames(1, dt) end "
         "return done(table.concat(times, ' '))",
         "0.5 0.125"},
        // Off the scene it waits; once the node enters, the next frame calls it.
        {"local n, times = cc.Node:create(), {} n:retain() "
         "n:scheduleUpdateWithPriorityLua(function(dt) times[#times + 1] = dt end, 0) "
         "stepFrames(2, 0.25) scene:addChild(n) stepFrames(1, 0.5) stepFrames(1, 0.125) "
         "n:unscheduleUpdate() n:removeFromParent() n:release() return done(table.concat(times, ' '))",
         "0.5 0.125"},
    });
}

// The time scale reaches the actions, and the actions step first in the
// frame: updates and scheduled functions read this frame's positions.
TEST_F(FrameStepsTest, TheActionsStepFirstWithTheScaledTime) {
    // follow(scale, frames) runs a MoveBy of 64 over a second for `frames`
    // frames of 1/64 s under the time scale, and after each frame compares
    // x with what the scaled time says (the first frame is the action's
    // first tick): "ok", or the first frame where they differ. The node's
    // update and a scheduled function read x in the frame too.
    ASSERT_EQ("",
              run("function follow(scale, frames)\n"
                  "  scheduler:setTimeScale(scale)\n"
                  "  local n = node() n:runAction(cc.MoveBy:create(1, {x = 64, y = 0}))\n"
                  "  local inUpdate, inFunction\n"
                  "  n:scheduleUpdateWithPriorityLua(function() inUpdate = n:getPositionX() end, 0)\n"
                  "  every(function() inFunction = n:getPositionX() end)\n"
                  "  for i = 1, frames do\n"
                  "    stepFrames(1, 1 / 64)\n"
                  "    local x, said = n:getPositionX(), math.min(64, (i - 1) * scale)\n"
                  "    if math.abs(x - said) > 1e-3 then return done(string.format('frame %d: x %.4f, said "
                  "%.4f', i, x, "
                  "said)) end\n"
                  "    if inUpdate ~= x then return done(string.format('frame %d: the update read %s', i, "
                  "tostring(inUpdate))) end\n"
                  "    if i > 1 and inFunction ~= x then return done(string.format('frame %d: the function "
                  "read %s', i, "
                  "tostring(inFunction))) end\n"
                  "  end\n"
                  "  return done('ok')\n"
                  "end\n"));
    expectTable({
        {"return follow(1, 80)", "ok"},
        {"return follow(0.5, 140)", "ok"},
        {"return follow(2, 40)", "ok"},
        {"return follow(0, 10)", "ok"},
        // The example: a quarter of the 0.667 s of frames at half the rate.
        {"scheduler:setTimeScale(0.5) local n = node() n:runAction(cc.MoveBy:create(1, {x = 60, y = 0})) "
         "stepFrames(41) return done(math.floor(n:getPositionX() * 1000 + 0.5) / 1000)",
         "20"},
        // A delay under a time scale of 2 ends after half its time, and a
        // scheduled function is given the same scaled time.
        {"scheduler:setTimeScale(2) local n, f, said, got = node(), 0 "
         "n:runAction(cc.Sequence:create(cc.DelayTime:create(1), cc.CallFunc:create(function() said = f "
         "end))) "
         "every(function(dt) got = dt end) "
         "for i = 1, 40 do f = i stepFrames(1, 1 / 64) end return done(said, got * 64)",
         "33, 2"},
    });
}

// What the loops of one step run is bounded in all, shared by every loop the
// step covers, nested or side by side: a loop of a repeat of tiny parts
// makes about a thousand calls in a step (a thousand runs, and a few calls
// of the runs under way), not millions, and goes on in the next frames.
// calls(a, frames) puts a on a fresh node and answers the calls of its
// CallFunc parts in each of the frames given after the first, the
// action's first tick.
TEST_F(FrameStepsTest, ALoopsBoundHoldsForEverythingItCovers) {
    ASSERT_EQ(
        "",
        run("count = 0\n"
            "function tiny() return cc.Sequence:create(cc.CallFunc:create(function() count = count + 1 end), "
            "cc.DelayTime:create(1e-10)) end\n"
            "function calls(a, ...)\n"
            "  local n, seen = node(), {} n:runAction(a)\n"
            "  stepFrames(1, 0)\n"
            "  for _, dt in ipairs({...}) do count = 0 stepFrames(1, dt) seen[#seen + 1] = count end\n"
            "  done() return table.concat(seen, ' ')\n"
            "end\n"
            "function bounded(read) local ok = true\n"
            "  for c in read:gmatch('%d+') do ok = ok and tonumber(c) > 0 and tonumber(c) <= 1010 end\n"
            "  return ok or read\n"
            "end\n"));
    expectTable({
        {"return bounded(calls(cc.RepeatForever:create(cc.Repeat:create(tiny(), 10000)), 1 / 60, 1 / 60))",
         "true"},
        // Finite loops of a thousand runs a thousand times, and two of a
        // million side by side, end within one step.
        {"local read = calls(cc.Repeat:create(cc.Repeat:create(tiny(), 1000), 1000), 1 / 60, 1 / 60)\n"
         "return bounded(read:match('^%d+')), read:match('%d+$')",
         "true, 0"},
        {"local read = calls(cc.Spawn:create(cc.Repeat:create(tiny(), 1e6), cc.Repeat:create(tiny(), 1e6)), "
         "1 / 60, "
         "1 / 60)\n"
         "return bounded(read:match('^%d+')), read:match('%d+$')",
         "true, 0"},
        {"return bounded(calls(cc.RepeatForever:create(cc.Sequence:create(cc.Repeat:create(tiny(), 1e4), "
         "cc.Repeat:create(cc.Repeat:create(tiny(), 100), 100))), 1e-6, 1 / 60, 1e6))",
         "true"},
        // Called by a script, not by a manager.
        {"local r = cc.Repeat:create(cc.Repeat:create(tiny(), 1e4), 1e4) r:startWithTarget(node()) "
         "count = 0 r:update(0.5) local half = count count = 0 r:update(1) return done(bounded(half .. ' ' "
         ".. count))",
         "true"},
        // Within the bound every run runs, each loop in turn.
        {"return "
         "calls(cc.RepeatForever:create(cc.Repeat:create(cc.Sequence:create(cc.CallFunc:create(function() "
         "count = count + 1 end), cc.DelayTime:create(1 / 64)), 8)), 1, 0.25, 2)",
         "64 16 128"},
    });
}

class TimelineFrameStepsTest : public FrameStepsTest {
protected:
    void SetUp() override {
        FrameStepsTest::SetUp();
        lua_veng_studio_open(L);
    }
};

// A timeline looped over by one long step raises the events of every loop
// the step covers, in order, within the bound of what a step's loops run.
TEST_F(TimelineFrameStepsTest, ATimelineRaisesTheEventsOfEveryLoopAStepCovers) {
    ASSERT_EQ(
        "",
        run("function timeline(duration, events)\n"
            "  local a, t = ccs.ActionTimeline:create(), ccs.Timeline:create()\n"
            "  a:setDuration(duration)\n"
            "  for index, name in pairs(events) do\n"
            "    local e = ccs.EventFrame:create() e:setFrameIndex(index) e:setEvent(name) t:addFrame(e)\n"
            "  end\n"
            "  a:addTimeline(t) a:setFrameEventCallFunc(function(frame) log(frame:getEvent()) end)\n"

            "  node():runAction(a) a:gotoFrameAndPlay(0, true)\n"
            "  return a\n"
            "end\n"));
    expectTable({
        {"timeline(10, {[2] = 'a', [7] = 'b'}) stepFrames(1, 0) stepFrames(1, 2.05) return done(logged())",
         "a b a b a b a b a b a b a b a b a b a b a b a b a"},
        {"timeline(10, {[2] = 'a', [7] = 'b'}) stepFrames(1, 0) stepFrames(1, 0.1) stepFrames(1, 1 / 6) "
         "stepFrames(1, 0.05) return done(logged())",
         "a b a b"},
        // A loop of two frames over a very long step: about a thousand loops.
        {"timeline(2, {[1] = 'z'}) stepFrames(1, 0) stepFrames(1, 1e5) "
         "local _, loops = logged():gsub('z', '') return done(loops >= 990 and loops <= 1001 or loops)",
         "true"},
    });
}

}  // namespace

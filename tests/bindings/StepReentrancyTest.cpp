// Handlers that run inside the action manager's and the scheduler's own
// steps and do what a script may do there: step again, stop or add actions,
// unschedule or schedule entries, pause or remove the target. Each case
// tells what ran, how often and in which order.
#include <gtest/gtest.h>

#include "bindings/auto/lua_class_names.h"
#include "engine/2d/Node.h"
#include "engine/actions/ActionManager.h"
#include "engine/director/Director.h"
#include "tests/bindings/LuaCallTable.h"

using bindings_test::LuaCase;

namespace {

// log(s) notes what ran; logged() answers it, joined by spaces. node() is
// a new node on the running scene. every(f) schedules f on the director's
// scheduler for every frame, done(...) unschedules those and answers its
// arguments, frames(n) runs n frames. Every snippet starts with an empty
// director action manager.
const char* kStepPrelude =
    "local director = cc.Director:getInstance()\n"
    "local am = director:getActionManager()\n"
    "am:removeAllActions()\n"
    "local notes = {}\n"
    "local function log(s) notes[#notes + 1] = s end\n"
    "local function logged() return table.concat(notes, ' ') end\n"
    "local function node() local n = cc.Node:create() scene:addChild(n) return n end\n"
    "local function call(f) return cc.CallFunc:create(f) end\n"
    "local function seq(...) return cc.Sequence:create({...}) end\n"
    "local scheduler = director:getScheduler()\n"
    "local entries = {}\n"
    "local function every(f)\n"
    "  local id = scheduler:scheduleScriptFunc(f, 0, false) entries[#entries + 1] = id return id\n"
    "end\n"
    "local function done(...)\n"
    "  for _, id in ipairs(entries) do scheduler:unscheduleScriptEntry(id) end return ...\n"
    "end\n"
    "local function frames(count) for i = 1, count do director:mainLoop() end end\n";

class StepReentrancyTest : public bindings_test::LuaCallTest {
protected:
    StepReentrancyTest() : LuaCallTest(kStepPrelude) {}

    // A scene that has entered, as the Lua global "scene".
    void SetUp() override {
        LuaCallTest::SetUp();
        veng::Director* director = veng::Director::getInstance();
        director->runWithScene(veng::Scene::create());
        director->setNextDeltaTimeZero(true);
        director->mainLoop();
        pushGlobal(static_cast<veng::Node*>(director->getRunningScene()), "scene");
    }
};

TEST_F(StepReentrancyTest, AnActionStepThatStepsTheManagerRunsNothingTwice) {
    expectTable({
        // The function steps the manager that is stepping it.
        {"local n = node() local c = 0 "
         "n:runAction(call(function() c = c + 1 am:update(0) end)) "
         "am:update(0) am:update(0) return c, n:getNumberOfRunningActions()",
         "1, 0"},
        // Inside a sequence: its first step does not repeat.
        {"local n = node() "
         "n:runAction(seq(call(function() log('f') am:update(0) end), call(function() log('g') end))) "
         "am:update(0) am:update(0) return logged()",
         "f g"},
        {"local n = node() "
         "n:runAction(seq(call(function() log('f') am:update(0.1) end), cc.DelayTime:create(0.2), "
         "call(function() log('g') end))) "
         "for i = 1, 4 do am:update(0.1) end return logged()",
         "f g"},
        // runAction and then update: the new action runs once, in the next
        // update.
        {"local n = node() "
         "n:runAction(call(function() log('f') n:runAction(call(function() log('g') end)) am:update(0) end)) "
         "am:update(0) log('|') am:update(0) return logged()",
         "f | g"},
        // The inner step runs what the outer one has not reached, in order,
        // and not what was started in this update; the outer one then
        // passes it by.
        {"local a, b, c = node(), node(), node() "
         "a:runAction(cc.RepeatForever:create(seq(call(function() log('a') end), cc.DelayTime:create(1)))) "
         "b:runAction(call(function() log('b') b:runAction(call(function() log('new') end)) am:update(0) "
         "end)) "
         "c:runAction(call(function() log('c') end)) "
         "am:update(0) return logged()",
         "a b c"},
        // Steps nested two deep: one link per update.
        {"local n = node() "
         "n:runAction(call(function() log('f') "
         "  n:runAction(call(function() log('g') n:runAction(call(function() log('h') end)) am:update(0) "
         "end)) "
         "  am:update(0) end)) "
         "am:update(0) am:update(0) return logged(), n:getNumberOfRunningActions()",
         "f g, 1"},
    });
}

TEST_F(StepReentrancyTest, AStepMayStopPauseOrAddActions) {
    expectTable({
        // The function stops every action of its target: what followed it
        // in the sequence never runs.
        {"local n = node() "
         "n:runAction(seq(call(function() log('f') n:stopAllActions() end), cc.DelayTime:create(0.1), "
         "call(function() log('g') end))) "
         "for i = 1, 4 do am:update(0.1) end return logged(), n:getNumberOfRunningActions()",
         "f, 0"},
        // It stops its own action by tag, then steps again.
        {"local n = node() local a = seq(call(function() log('f') n:stopActionByTag(7) am:update(0) "
         "end), cc.DelayTime:create(0.1), call(function() log('g') end)) a:setTag(7) n:runAction(a) "
         "for i = 1, 4 do am:update(0.1) end return logged(), n:getNumberOfRunningActions()",
         "f, 0"},
        // It stops an action that comes later: that one never runs; the
        // others keep their order.
        {"local a, b, c = node(), node(), node() "
         "a:runAction(call(function() log('a') b:stopAllActions() end)) "
         "b:runAction(call(function() log('b') end)) c:runAction(call(function() log('c') end)) "
         "am:update(0) am:update(0) return logged()",
         "a c"},
        // Every action goes, the manager stepped from inside.
        {"local a, b = node(), node() "
         "a:runAction(call(function() log('a') am:removeAllActions() am:update(0) end)) "
         "b:runAction(call(function() log('b') end)) "
         "am:update(0) am:update(0) return logged(), a:getNumberOfRunningActions() + "
         "b:getNumberOfRunningActions()",
         "a, 0"},
        // It pauses its target: the rest waits for the resume.
        {"local n = node() "
         "n:runAction(seq(call(function() log('f') n:pause() am:update(0) end), cc.DelayTime:create(0.1), "
         "call(function() log('g') end))) "
         "for i = 1, 3 do am:update(0.1) end log('|') n:resume() for i = 1, 3 do am:update(0.1) end "
         "return logged()",
         "f | g"},
        // It stops its own action and runs it again: it starts over once.
        {"local n = node() local runs = 0 local a "
         "a = seq(call(function() runs = runs + 1 log('f' .. runs) "
         "  if runs == 1 then n:stopAction(a) n:runAction(a) am:update(0) end end), cc.DelayTime:create(1)) "
         "a:retain() n:runAction(a) am:update(0) am:update(0) am:update(0) a:release() return logged()",
         "f1 f2"},
    });
}

// A target whose only owner is its parent, removed by its own action: the
// step ends on a live node, which goes after it with its actions.
TEST_F(StepReentrancyTest, AStepMayRemoveItsTarget) {
    ASSERT_EQ("", run("parent = node() target = cc.Node:create() "
                      "parent:addChild(target) other = cc.Node:create() parent:addChild(other) "
                      "target:runAction(seq(call(function() log('f') target:removeFromParent() "
                      "  am:update(0) log('after') end), cc.DelayTime:create(1), call(function() end))) "
                      "other:runAction(call(function() log('other') end)) "
                      "_G.logged = logged"));
    bindings_test::drainPool();
    veng::ActionManager* manager = veng::Director::getInstance()->getActionManager();
    manager->update(0);
    EXPECT_EQ(0, manager->getNumberOfRunningActions());
    EXPECT_EQ("f other after, true", run("return _G.logged(), tolua.isnull(target)"));
    EXPECT_EQ("", run("parent:removeFromParent() parent, target, other = nil, nil, nil"));
}

// The director's scheduler, stepped by frames. A script reaches the
// scheduler's step again by running a frame from a handler. Each first
// frame of a new entry only starts its clock.
TEST_F(StepReentrancyTest, AScheduledFunctionMayRunAFrameOrChangeTheEntries) {
    expectTable({
        {"local c = 0 every(function() c = c + 1 director:mainLoop() end) frames(4) return done(c)", "3"},
        {"every(function() log('a') end) every(function() log('b') director:mainLoop() end) "
         "every(function() log('c') end) frames(2) log('|') frames(1) return done(logged())",
         "a b c | a b c"},
        // It unschedules itself and a later entry.
        {"local me, later "
         "me = every(function() log('me') scheduler:unscheduleScriptEntry(me) "
         "  scheduler:unscheduleScriptEntry(later) director:mainLoop() end) "
         "later = every(function() log('later') end) every(function() log('last') end) "
         "frames(4) return done(logged())",
         "me last last last"},
        // It schedules a new entry: that one starts with the next frame.
        {"local first "
         "first = every(function() log('first') scheduler:unscheduleScriptEntry(first) "
         "  every(function() log('new') end) director:mainLoop() end) "
         "frames(4) return done(logged())",
         "first new"},
    });
}

// Per-node updates on the director's scheduler.
TEST_F(StepReentrancyTest, ANodeUpdateMayRunAFrameOrUnscheduleOthers) {
    expectTable({
        {"local n = node() n:scheduleUpdateWithPriorityLua(function() log('u') director:mainLoop() end, 0) "
         "frames(3) n:removeFromParent() return logged()",
         "u u u"},
        // An update that unschedules its own and another node's.
        {"local a, b = node(), node() "
         "a:scheduleUpdateWithPriorityLua(function() log('a') a:unscheduleUpdate() b:unscheduleUpdate() "
         "  director:mainLoop() end, 0) "
         "b:scheduleUpdateWithPriorityLua(function() log('b') end, 0) "
         "frames(3) a:removeFromParent() b:removeFromParent() return logged()",
         "a"},
    });
}

// A node owned by its parent alone, removed (and so freed) by its own
// update, which then runs a frame.
TEST_F(StepReentrancyTest, ANodeUpdateMayFreeItsNode) {
    ASSERT_EQ("", run("parent = node() target = cc.Node:create() parent:addChild(target) "
                      "target:scheduleUpdateWithPriorityLua(function() log('u') target:removeFromParent() "
                      "  director:mainLoop() log('after') end, 0) "
                      "_G.logged = logged"));
    bindings_test::drainPool();
    EXPECT_EQ("u after, true", run("frames(3) return _G.logged(), tolua.isnull(target)"));
    EXPECT_EQ("", run("parent:removeFromParent() parent, target = nil, nil"));
}

}  // namespace

// The action manager's and the scheduler's one step pass, driven by Lua
// snippets on the real script host and the real director: what is started,
// scheduled or resumed during a step is first stepped in the next one, so a
// handler that keeps starting work cannot hold a frame; a step nested in a
// step runs only what the outer one has not reached; what is stopped goes
// when the outermost step ends; the order is the order things were started,
// whatever was paused and resumed meanwhile; what is kept per target lets
// go of an object when it dies; and an action's new tag is seen at once by
// every manager running it.
#include <gtest/gtest.h>

#include <new>
#include <string>
#include <vector>

extern "C" {
#include <lua.h>
}

#include <tolua++.h>

#include "engine/veng.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "tests/support/FreshEngine.h"
#include "tests/support/LuaSnippet.h"

namespace {

using veng::Director;

// log(s) notes what ran, logged() answers it joined by spaces. node() is a
// new node on the running scene. every(f) schedules f on the director's
// scheduler for every frame, done(...) unschedules those and answers its
// arguments. frames(n) runs n frames; step() steps the director's scheduler
// once more, as engine code may from inside a callback. Every snippet
// starts with an empty director action manager.
const char* const kPrelude =
    "local director = cc.Director:getInstance()\n"
    "local scene = director:getRunningScene()\n"
    "local am = director:getActionManager()\n"
    "am:removeAllActions()\n"
    "local scheduler = director:getScheduler()\n"
    "local notes = {}\n"
    "local function log(s) notes[#notes + 1] = tostring(s) end\n"
    "local function logged() return table.concat(notes, ' ') end\n"
    "local function node() local n = cc.Node:create() scene:addChild(n) return n end\n"
    "local function call(f) return cc.CallFunc:create(f) end\n"
    "local function frames(count) for i = 1, count do director:mainLoop() end end\n"
    "local entries = {}\n"
    "local function every(f)\n"
    "  local id = scheduler:scheduleScriptFunc(f, 0, false) entries[#entries + 1] = id return id\n"
    "end\n"
    "local function done(...)\n"
    "  for _, id in ipairs(entries) do scheduler:unscheduleScriptEntry(id) end return ...\n"
    "end\n";

int stepScheduler(lua_State*) {
    Director::getInstance()->getScheduler()->update(0);
    return 0;
}

struct StepCase {
    std::string code;
    std::string expected;
};

class StepPassTest : public ::testing::Test {
protected:
    void SetUp() override {
        LuaEngine* engine = LuaEngine::instance();
        veng::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->luaStack()->luaState();
        lua_register(L, "step", &stepScheduler);
        director = Director::getInstance();
        director->runWithScene(veng::Scene::create());
        director->setNextDeltaTimeZero(true);
        director->mainLoop();
    }

    void TearDown() override {
        lua_gc(L, LUA_GCCOLLECT, 0);
        test_support::drainPool();
    }

    std::string run(const std::string& code) {
        const std::string result = test_support::runSnippet(L, kPrelude + code, "case").joined(", ");
        EXPECT_EQ(0, lua_gettop(L));
        return result;
    }

    void expectTable(const std::vector<StepCase>& cases) {
        for (const StepCase& c : cases) EXPECT_EQ(c.expected, run(c.code)) << "for: " << c.code;
    }

    // The engine object behind the Lua global `name`.
    void* global(const char* name) {
        lua_getglobal(L, name);
        void* object = tolua_tousertype(L, -1, nullptr);
        lua_pop(L, 1);
        return object;
    }

    lua_State* L = nullptr;
    Director* director = nullptr;
};

TEST_F(StepPassTest, WorkAnActionStartsIsFirstSteppedInTheNextUpdateAndTheFrameEnds) {
    expectTable({
        // It stops itself and runs itself again: once per frame.
        {"local n = node() local c = 0 local a "
         "a = call(function() c = c + 1 n:stopAction(a) n:runAction(a) end) "
         "n:runAction(a) frames(1) local first = c frames(2) return first, c, n:getNumberOfRunningActions()",
         "1, 3, 1"},
        // The same within a sequence that has moved its node first.
        {"local n = node() local c = 0 local a "
         "a = cc.Sequence:create({cc.MoveBy:create(0.05, {x = 1, y = 0}), "
         "  call(function() c = c + 1 n:stopAction(a) n:runAction(a) end)}) "
         "n:runAction(a) for i = 1, 4 do am:update(0.1) end return c, n:getPositionX()",
         "2, 2"},
        // And within a repeat.
        {"local n = node() local c = 0 local a "
         "a = cc.Repeat:create(call(function() c = c + 1 n:stopAction(a) n:runAction(a) end), 3) "
         "n:runAction(a) for i = 1, 4 do am:update(0.1) end return c",
         "4"},
        // An endless chain, each function starting the next: one link per frame.
        {"local n = node() local c = 0 "
         "local function link() c = c + 1 n:runAction(call(link)) end "
         "n:runAction(call(link)) frames(1) local first = c frames(2) "
         "return first, c, n:getNumberOfRunningActions()",
         "1, 3, 1"},
        // A chain across nodes, one link per update.
        {"local a, b = node(), node() "
         "a:runAction(call(function() log('a') b:runAction(call(function() log('b') "
         "  a:runAction(call(function() log('a2') end)) end)) end)) "
         "for i = 1, 4 do am:update(0) log('|') end return logged()",
         "a | b | a2 | |"},
        // Started on targets whose actions come before and after the step's
        // own: both wait, and then run in the order started.
        {"local early, mid, late = node(), node(), node() "
         "early:runAction(cc.DelayTime:create(10)) "
         "mid:runAction(call(function() log('mid') "
         "  late:runAction(call(function() log('late') end)) "
         "  early:runAction(call(function() log('early') end)) end)) "
         "late:runAction(cc.DelayTime:create(10)) "
         "am:update(0) log('|') am:update(0) return logged()",
         "mid | late early"},
        // A target resumed during a step is stepped from the next update on,
        // as if started there.
        {"local a, b = node(), node() "
         "b:runAction(call(function() log('b') end)) b:pause() "
         "a:runAction(call(function() log('a') b:resume() end)) "
         "am:update(0) log('|') am:update(0) return logged()",
         "a | b"},
        // A step nested in a step runs nothing started in this update: what
        // was started waits for the next update.
        {"local n = node() "
         "n:runAction(call(function() log('f') n:runAction(call(function() log('g') end)) am:update(0) end)) "
         "am:update(0) log('|') am:update(0) return logged()",
         "f | g"},
    });
}

TEST_F(StepPassTest, ActionsAreSteppedInTheOrderStartedWhateverWasPausedMeanwhile) {
    expectTable({
        {"local ns = {} for i = 1, 5 do ns[i] = node() end "
         "for i = 1, 5 do ns[i]:runAction(call(function() log(i) end)) end "
         "ns[4]:pause() ns[2]:pause() ns[5]:pause() ns[5]:resume() ns[2]:resume() ns[4]:resume() "
         "am:update(0) return logged()",
         "1 2 3 4 5"},
        // Paused and resumed during the step, with actions started meanwhile.
        {"local a, b, c = node(), node(), node() "
         "a:runAction(cc.Sequence:create({call(function() log('a') c:pause() "
         "  b:runAction(call(function() log('b2') end)) c:resume() end), cc.DelayTime:create(1), "
         "  call(function() log('a2') end)})) "
         "b:runAction(call(function() log('b') end)) "
         "c:runAction(call(function() log('c') end)) "
         "am:update(0) log('|') am:update(1) return logged()",
         "a b | a2 c b2"},
        // A paused target keeps new actions paused; a node off the stage
        // runs its actions once it enters.
        {"local n = node() n:runAction(cc.DelayTime:create(10)) n:pause() "
         "n:runAction(call(function() log('paused') end)) "
         "local off = cc.Node:create() off:runAction(call(function() log('entered') end)) "
         "am:update(0) log('|') n:resume() scene:addChild(off) am:update(0) return logged()",
         "| paused entered"},
    });
}

// A stopped action goes when the outermost step ends: until then the
// manager still holds it, though it is never stepped again.
TEST_F(StepPassTest, WhatAStepStopsGoesWhenTheOutermostStepEnds) {
    EXPECT_EQ("2, 2, 1, 0",
              run("local n, m = node(), node() local other = cc.DelayTime:create(10) m:runAction(other) "
                  "local during "
                  "n:runAction(call(function() m:stopAction(other) during = other:getReferenceCount() "
                  "  am:update(0) log(other:getReferenceCount()) end)) "
                  "am:update(0) return during, logged(), other:getReferenceCount(), m:getNumberOfRunningActions()"));
}

TEST_F(StepPassTest, TheSchedulerKeepsTheSameRules) {
    expectTable({
        // A nested step runs what the outer one has not reached, each once.
        {"every(function() log('a') end) every(function() log('b') step() end) "
         "every(function() log('c') end) frames(3) return done(logged())",
         "a b c a b c"},
        // Scheduled during a step: the next update, not a nested pass,
        // reaches it (its first call starts its clock).
        {"local once = false "
         "every(function() log('a') if not once then once = true every(function() log('new') end) "
         "  step() end end) "
         "every(function() log('b') end) frames(4) return done(logged())",
         "a b a b a b new"},
        // A function that unschedules itself and schedules itself anew, then
        // steps again: the frames end; each new entry starts its clock in
        // the next frame and calls in the one after.
        {"local c = 0 local id "
         "local function f() c = c + 1 scheduler:unscheduleScriptEntry(id) "
         "  id = scheduler:scheduleScriptFunc(f, 0, false) step() end "
         "id = scheduler:scheduleScriptFunc(f, 0, false) frames(6) scheduler:unscheduleScriptEntry(id) "
         "return c",
         "3"},
        // A node resumed during a step: its update waits for the next one.
        {"local a, b = node(), node() "
         "b:scheduleUpdateWithPriorityLua(function() log('b') end, 0) b:pause() "
         "a:scheduleUpdateWithPriorityLua(function() log('a') b:resume() end, 0) "
         "frames(4) a:unscheduleUpdate() b:unscheduleUpdate() return logged()",
         "a b a b a b a"},
        // Updates run in the order scheduled, whatever was paused meanwhile.
        {"local ns = {} for i = 1, 4 do ns[i] = node() "
         "  ns[i]:scheduleUpdateWithPriorityLua(function() log(i) end, 0) end "
         "frames(1) ns[3]:pause() ns[1]:pause() ns[1]:resume() ns[3]:resume() frames(1) "
         "for i = 1, 4 do ns[i]:unscheduleUpdate() end return logged()",
         "1 2 3 4 1 2 3 4"},
    });
}

// A node that entered the stage and left it is a paused target; once it
// dies the scheduler no longer knows it.
TEST_F(StepPassTest, ThePausedTargetsForgetTheDead) {
    veng::Scheduler* scheduler = director->getScheduler();
    ASSERT_EQ("", run("gone = {} for i = 1, 3 do local n = node() n:scheduleUpdateWithPriorityLua(function() end, 0) "
                      "n:runAction(cc.DelayTime:create(10)) n:removeFromParent() gone[i] = n end "
                      "kept = node() kept:removeFromParent() kept:retain()"));
    std::vector<void*> gone;
    for (int i = 1; i <= 3; ++i) {
        run("_G.one = gone[" + std::to_string(i) + "]");
        gone.push_back(global("one"));
        EXPECT_TRUE(scheduler->isTargetPaused(gone.back()));
    }
    void* kept = global("kept");
    EXPECT_TRUE(scheduler->isTargetPaused(kept));
    ASSERT_EQ("", run("gone, _G.one = nil, nil collectgarbage()"));
    test_support::drainPool();
    for (void* target : gone) EXPECT_FALSE(scheduler->isTargetPaused(target));
    EXPECT_TRUE(scheduler->isTargetPaused(kept));  // alive: still paused
    EXPECT_EQ("true", run("local paused = kept kept = nil paused:release() return true"));
}

// An object born where a paused one died starts unpaused, and its actions
// and updates run.
TEST_F(StepPassTest, AnObjectBornAtAFreedAddressIsNotTakenAsPaused) {
    veng::Scheduler* scheduler = director->getScheduler();
    alignas(veng::Node) unsigned char storage[sizeof(veng::Node)];
    auto* first = new (storage) veng::Node();
    first->pause();
    ASSERT_TRUE(scheduler->isTargetPaused(first));
    first->~Node();
    auto* second = new (storage) veng::Node();
    EXPECT_FALSE(scheduler->isTargetPaused(second));
    int updates = 0;
    second->schedule([&updates](float) { ++updates; }, 0, "count");
    second->resume();  // what a node off the stage scheduled runs once it resumes
    scheduler->update(0);
    scheduler->update(0);
    EXPECT_EQ(1, updates);
    second->~Node();
}

// An action manager that is not the node's own keeps its actions on the
// node only while the node lives: then it steps no action on a freed node.
TEST_F(StepPassTest, AnyActionManagerLetsGoOfADeadTarget) {
    ASSERT_EQ("1", run("manager = cc.ActionManager:new() manager:retain() victim = cc.Node:create() "
                       "manager:addAction(cc.MoveBy:create(1, {x = 1, y = 1}), victim, false) "
                       "return manager:getNumberOfRunningActionsInTarget(victim)"));
    auto* manager = static_cast<veng::ActionManager*>(global("manager"));
    test_support::drainPool();
    EXPECT_EQ(0, manager->getNumberOfRunningActions());
    EXPECT_EQ("true", run("manager:update(0.1) manager:update(0.1) manager:release() return tolua.isnull(victim)"));
}

// A node kept by many managers (more than an object's few keepers): each
// finds its own actions on the node whichever others let go meanwhile, or
// die, and each that still keeps some hears of the node's death.
TEST_F(StepPassTest, ANodeKeptByManyManagersIsFoundByEachAndToldToEach) {
    ASSERT_EQ("1 1 0 1 1 0 1 1 1 1 0, 2, 1 1 0 1 1 0 1 1 1 1 0",
              run("managers = {} victim = cc.Node:create() "
                  "for i = 1, 12 do local m = cc.ActionManager:new() m:retain() managers[i] = m "
                  "  m:addAction(cc.DelayTime:create(10), victim, false) end "
                  "managers[3]:removeAllActionsFromTarget(victim) managers[7]:removeAllActions() "
                  "managers[12]:removeAllActionsFromTarget(victim) "
                  "managers[5]:release() table.remove(managers, 5) "
                  "local function counts() local out = {} "
                  "  for i, m in ipairs(managers) do out[i] = m:getNumberOfRunningActionsInTarget(victim) end "
                  "  return table.concat(out, ' ') end "
                  "local first = counts() "
                  "managers[1]:addAction(cc.DelayTime:create(10), victim, false) "
                  "local again = managers[1]:getNumberOfRunningActionsInTarget(victim) "
                  "managers[1]:removeAction(managers[1]:getActionByTag(-1, victim)) "
                  "return first, again, counts()"));
    std::vector<veng::ActionManager*> managers;
    lua_getglobal(L, "managers");
    for (int i = 1; i <= 11; ++i) {
        lua_rawgeti(L, -1, i);
        managers.push_back(static_cast<veng::ActionManager*>(tolua_tousertype(L, -1, nullptr)));
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
    test_support::drainPool();
    for (veng::ActionManager* manager : managers) EXPECT_EQ(0, manager->getNumberOfRunningActions());
    EXPECT_EQ("true", run("for _, m in ipairs(managers) do m:update(0.1) m:release() end managers = nil "
                          "return tolua.isnull(victim)"));
}

}  // namespace

namespace {

// An entry joins with the number of the update: what is stopped and started
// again, or started anew, during an update (a fresh entry either way) is
// first stepped in the next update, however the steps nest, so nothing is
// stepped twice in one update.
TEST_F(StepPassTest, WhatAnUpdateStartsAgainWaitsForTheNextUpdateHoweverStepsNest) {
    expectTable({
        // Stepped, then stopped and started again by a later action's
        // function that steps the manager: once per update.
        {"local a, b = node(), node() local c = 0 "
         "local counted = cc.Sequence:create({call(function() c = c + 1 end), cc.DelayTime:create(10)}) "
         "a:runAction(counted) "
         "b:runAction(call(function() a:stopAction(counted) a:runAction(counted) am:update(0) end)) "
         "am:update(0) local first = c am:update(0) return first, c",
         "1, 2"},
        // A chain of new functions, each doing the same and starting the
        // next: one link per update, the counted action once per update.
        {"local a, b = node(), node() local c, links = 0, 0 "
         "local counted = cc.Sequence:create({call(function() c = c + 1 end), cc.DelayTime:create(10)}) "
         "a:runAction(counted) "
         "local function link() links = links + 1 a:stopAction(counted) a:runAction(counted) "
         "  b:runAction(call(link)) am:update(0) end "
         "b:runAction(call(link)) frames(1) local first = c .. '/' .. links frames(2) "
         "return first, c .. '/' .. links",
         "1/1, 3/3"},
        // The scheduler: a later entry unschedules an earlier one, schedules
        // its function anew and steps again.
        // (An entry's first call starts its clock.)
        {"local fa = function() log('a') end local a = every(fa) local again = false "
         "every(function() log('b') if not again then again = true "
         "  scheduler:unscheduleScriptEntry(a) a = every(fa) step() end end) "
         "for i = 1, 4 do frames(1) log('|') end return done(logged())",
         "| a b | b | b a |"},
    });
}

// An update is the frame's, for every stepper: what starts inside a step,
// on any action manager or the scheduler, is first stepped in the next
// frame, and nothing is stepped inside its own step, however the managers
// and the scheduler step one another. Each case moves work from one stepper
// to another and steps that one at once; `kept` holds the managers a case
// makes, and every(f) steps them each frame.
TEST_F(StepPassTest, AnUpdateIsTheFramesOnEveryManagerAndTheScheduler) {
    const std::string keptManagers =
        "local kept = {} "
        "local function manager() local m = cc.ActionManager:new() m:retain() kept[#kept + 1] = m return m end "
        "local function release(a) for _, m in ipairs(kept) do m:removeAction(a) m:release() end end "
        "every(function() for _, m in ipairs(kept) do m:update(0) end end) ";
    expectTable({
        // Between the director's manager and a script's, each stepped every
        // frame: once per frame.
        {keptManagers +
             "local n = node() local c = 0 local a local here, there = am, manager() "
             "a = call(function() c = c + 1 here:removeAction(a) here, there = there, here "
             "  here:addAction(a, n, false) here:update(0) end) "
             "n:runAction(a) frames(4) am:removeAction(a) release(a) return done(c)",
         "4"},
        // To a fresh manager each time, stepped at once: once per frame, not
        // until the nesting bound.
        {keptManagers +
             "local n = node() local c = 0 local a local here = am "
             "a = call(function() c = c + 1 here:removeAction(a) here = manager() "
             "  here:addAction(a, n, false) here:update(0) end) "
             "n:runAction(a) frames(1) local first = c frames(2) am:removeAction(a) release(a) "
             "return done(first, c)",
         "1, 3"},
        // Between nodes, one with a manager of its own set by
        // setActionManager, stepping the manager of the node it moves to.
        {keptManagers +
             "local one, other = node(), node() other:setActionManager(manager()) "
             "local c = 0 local a local on = one "
             "a = call(function() c = c + 1 on:stopAction(a) on = on == one and other or one "
             "  on:runAction(a) on:getActionManager():update(0) end) "
             "one:runAction(a) frames(4) one:stopAction(a) other:stopAction(a) release(a) return done(c)",
         "4"},
        // An action that schedules a script function and steps the
        // scheduler, the function starting the action again and stepping the
        // manager. (An entry's first call starts its clock.)
        {"local n = node() local f = 0 local a, entry "
         "local function tick() log('t' .. f) scheduler:unscheduleScriptEntry(entry) n:runAction(a) am:update(0) end "
         "a = call(function() log('a' .. f) entry = scheduler:scheduleScriptFunc(tick, 0, false) step() end) "
         "a:retain() n:runAction(a) for i = 1, 7 do f = i frames(1) end "
         "n:stopAction(a) a:release() scheduler:unscheduleScriptEntry(entry) return logged()",
         "a1 t3 a4 t6 a7"},
        // A node's update (the scheduler's update entry) that starts an
        // action and steps the manager: the action waits for the next frame,
        // where the actions step before the updates.
        {"local n = node() local f = 0 local started = false "
         "n:scheduleUpdateWithPriorityLua(function() log('u' .. f) "
         "  if not started then started = true n:runAction(call(function() log('a' .. f) end)) am:update(0) end "
         "end, 0) "
         "for i = 1, 3 do f = i frames(1) end n:unscheduleUpdate() return logged()",
         "u1 a2 u2 u3"},
    });
}

// A stopped action stops at once: nothing of it runs after the stop, inside
// a composite too, however deep, and however it is stopped.
TEST_F(StepPassTest, AnActionStoppedDuringItsStepStopsAtOnceInsideAComposite) {
    expectTable({
        {"local n = node() local a "
         "a = cc.Sequence:create({call(function() log('f') n:stopAction(a) end), call(function() log('g') end)}) "
         "n:runAction(a) for i = 1, 3 do am:update(0) end return logged(), n:getNumberOfRunningActions()",
         "f, 0"},
        {"local n = node() local c = 0 local a "
         "a = cc.Repeat:create(call(function() c = c + 1 n:stopAction(a) end), 3) "
         "n:runAction(a) for i = 1, 3 do am:update(1) end return c",
         "1"},
        {"local n = node() local a "
         "a = cc.Spawn:create({call(function() log('f') n:stopAction(a) end), call(function() log('g') end)}) "
         "n:runAction(a) for i = 1, 3 do am:update(0) end return logged()",
         "f"},
        {"local n = node() local a "
         "a = cc.RepeatForever:create(cc.Sequence:create({call(function() log('f') n:stopAction(a) end), "
         "  call(function() log('g') end)})) "
         "n:runAction(a) for i = 1, 3 do am:update(0) end return logged()",
         "f"},
        // Two deep: the inner sequence stops with the outer one.
        {"local n = node() local a "
         "a = cc.Sequence:create({cc.Sequence:create({call(function() log('f') n:stopAction(a) end), "
         "  call(function() log('g') end)}), call(function() log('h') end)}) "
         "n:runAction(a) for i = 1, 3 do am:update(0) end return logged()",
         "f"},
        // By tag, and with every action of the node.
        {"local n = node() local a = cc.Sequence:create({call(function() log('f') n:stopActionByTag(3) end), "
         "  call(function() log('g') end)}) a:setTag(3) "
         "n:runAction(a) for i = 1, 3 do am:update(0) end return logged()",
         "f"},
        {"local n = node() "
         "n:runAction(cc.Repeat:create(call(function() log('f') n:stopAllActions() end), 2)) "
         "for i = 1, 3 do am:update(1) end return logged()",
         "f"},
        // Stopped by another action, stepped in a step nested in its own.
        {"local a, b = node(), node() local seq "
         "seq = cc.Sequence:create({call(function() log('f') am:update(0) end), call(function() log('g') end)}) "
         "a:runAction(seq) b:runAction(call(function() log('b') a:stopAction(seq) end)) "
         "am:update(0) am:update(0) return logged()",
         "f b"},
        // Started anew by its own function: the new run goes on next update.
        {"local n = node() local runs = 0 local a "
         "a = cc.Sequence:create({call(function() runs = runs + 1 log('f' .. runs) "
         "  if runs == 1 then n:stopAction(a) n:runAction(a) end end), call(function() log('g') end)}) "
         "n:runAction(a) for i = 1, 3 do am:update(0) end return logged()",
         "f1 f2 g"},
    });
}

// The action manager finds an action by its target and tag at once: the
// first started with that tag, also after tags change while running.
TEST_F(StepPassTest, ActionsAreFoundByTargetAndTag) {
    expectTable({
        {"local n, m = node(), node() local as = {} "
         "for i = 1, 4 do as[i] = cc.DelayTime:create(10) as[i]:setTag(i % 2 == 0 and 5 or 7) n:runAction(as[i]) end "
         "local other = cc.DelayTime:create(10) other:setTag(7) m:runAction(other) "
         "local found = {n:getActionByTag(7) == as[1], am:getActionByTag(5, n) == as[2], "
         "  m:getActionByTag(7) == other, n:getActionByTag(8) == nil} "
         "n:stopActionByTag(7) found[#found + 1] = n:getActionByTag(7) == as[3] "
         "am:removeAllActionsByTag(5, n) found[#found + 1] = n:getActionByTag(5) == nil "
         "for i, f in ipairs(found) do log(tostring(f)) end "
         "return logged(), n:getNumberOfRunningActions(), m:getNumberOfRunningActions()",
         "true true true true true true, 1, 1"},
        // Tags changed while running: found by the new tag, in the order started.
        {"local n = node() local as = {} "
         "for i = 1, 3 do as[i] = cc.DelayTime:create(10) as[i]:setTag(i) n:runAction(as[i]) end "
         "as[3]:setTag(1) as[1]:setTag(9) "
         "local a, b, c = n:getActionByTag(1) == as[3], n:getActionByTag(9) == as[1], n:getActionByTag(3) "
         "as[2]:setTag(9) n:stopActionByTag(9) "
         "return a, b, c, n:getActionByTag(9) == as[2], n:getNumberOfRunningActions()",
         "true, true, nil, true, 2"},
    });
}

// A new tag is seen at once by every manager running the action, in the
// order the actions were started: while running, inside a step, after a
// stop, and in two managers at once. drained(tag) stops the node's actions
// with that tag one by one and logs which ran, by their index in `as`.
TEST_F(StepPassTest, ANewTagIsSeenAtOnceInTheOrderStarted) {
    const std::string drain =
        "local function drained(n, as, tag) "
        "  while n:getActionByTag(tag) do local found = n:getActionByTag(tag) "
        "    for i, a in ipairs(as) do if a == found then log(tag .. ':' .. i) end end "
        "    n:stopActionByTag(tag) end end "
        "local function started(n, tags) local as = {} "
        "  for i, tag in ipairs(tags) do as[i] = cc.DelayTime:create(10) as[i]:setTag(tag) "
        "n:runAction(as[i]) end "
        "  return as end ";
    expectTable({
        // Each retagged action takes its place among the new tag's by the
        // order started: last, first, between; the old tag no longer finds it.
        {drain + "local n = node() local as = started(n, {1, 1, 1, 2, 2}) "
                 "as[5]:setTag(1) as[1]:setTag(2) as[3]:setTag(2) "
                 "log(n:getActionByTag(1) == as[2]) drained(n, as, 1) drained(n, as, 2) "
                 "return logged(), n:getNumberOfRunningActions()",
         "true 1:2 1:5 2:1 2:3 2:4, 0"},
        // To no tag and back; an action found by no tag is the first without one.
        {drain + "local n = node() local as = started(n, {3, 4, 3}) "
                 "as[1]:setTag(-1) log(n:getActionByTag(3) == as[3]) log(am:getActionByTag(-1, n) == as[1]) "
                 "as[1]:setTag(4) drained(n, as, 3) drained(n, as, 4) return logged()",
         "true true 3:3 4:1 4:2"},
        // A stopped action is found by no tag, old or new, until it runs again.
        {drain +
             "local n = node() local as = started(n, {1, 1}) "
             "n:stopAction(as[1]) as[1]:setTag(7) log(n:getActionByTag(7)) log(n:getActionByTag(1) == as[2]) "
             "n:runAction(as[1]) as[1]:setTag(1) drained(n, as, 1) return logged()",
         "nil true 1:2 1:1"},
        // A copy of a running action (a clone) runs nowhere until started.
        {drain + "local n = node() local a = cc.MoveBy:create(10, {x = 1, y = 0}) a:setTag(1) n:runAction(a) "
                 "local c = a:clone() c:setTag(2) log(n:getActionByTag(1) == a) log(n:getActionByTag(2)) "
                 "n:runAction(c) drained(n, {a, c}, 1) drained(n, {a, c}, 2) return logged()",
         "true nil 1:1 2:2"},
        // Inside a step: the function's own sequence and another action
        // change tags, are found by them at once, and the sequence is
        // stopped by its new tag, so its next part never runs.
        {drain +
             "local n = node() local as = started(n, {1, 2}) local seq "
             "seq = cc.Sequence:create({call(function() "
             "  as[1]:setTag(2) seq:setTag(6) "
             "  log(n:getActionByTag(2) == as[1]) log(n:getActionByTag(1)) log(n:getActionByTag(6) == seq) "
             "  n:stopActionByTag(6) log(n:getActionByTag(6)) end), call(function() log('g') end)}) "
             "seq:setTag(5) n:runAction(seq) am:update(0) am:update(0) "
             "drained(n, as, 2) return logged()",
         "true nil true nil 2:1 2:2"},
        // Inside a step: an action stopped and started again, then
        // retagged, is found by the new tag at once and only by it.
        {drain + "local n = node() local as = started(n, {1, 1}) "
                 "n:runAction(call(function() n:stopAction(as[1]) n:runAction(as[1]) as[1]:setTag(8) "
                 "  log(n:getActionByTag(8) == as[1]) log(n:getActionByTag(1) == as[2]) end)) "
                 "am:update(0) drained(n, as, 8) drained(n, as, 1) return logged()",
         "true true 8:1 1:2"},
    });
}

// One action run by two managers (the director's and a script's) is found
// by its new tag in each; one that stopped it no longer hears of it, and an
// action that outlives a manager no longer reaches it. The other manager is
// autoreleased: it goes as the frame ends, while the action runs in both.
TEST_F(StepPassTest, AnActionRunByTwoManagersIsFoundByItsNewTagInEach) {
    EXPECT_EQ(
        "true true true true true true true 1 1 true true nil",
        run("local shared = cc.DelayTime:create(10) shared:setTag(1) shared:retain() local holder = node() "
            "local other = cc.ActionManager:new() local otherTarget = cc.Node:create() "
            "holder:runAction(shared) other:addAction(shared, otherTarget, false) "
            "other:addAction(shared, otherTarget, false) "  // already running there: ignored
            "shared:setTag(2) "
            "log(am:getActionByTag(2, holder) == shared) log(other:getActionByTag(2, otherTarget) == shared) "
            "log(am:getActionByTag(1, holder) == nil and other:getActionByTag(1, otherTarget) == nil) "
            "other:removeActionByTag(2, otherTarget) shared:setTag(3) "
            "log(am:getActionByTag(3, holder) == shared) log(other:getActionByTag(3, otherTarget) == nil) "
            "other:addAction(shared, otherTarget, false) shared:setTag(4) "
            "log(other:getActionByTag(4, otherTarget) == shared) log(am:getActionByTag(4, holder) == shared) "
            "log(other:getNumberOfRunningActionsInTarget(otherTarget)) "
            "log(am:getNumberOfRunningActionsInTarget(holder)) "
            "frames(1) log(tolua.isnull(other)) "
            "shared:setTag(5) log(holder:getActionByTag(5) == shared) "
            "holder:stopAction(shared) shared:setTag(6) log(holder:getActionByTag(6)) "
            "shared:release() return logged()"));
}

// An action whose last reference is its manager's is freed as it is
// stopped by tag, inside a step, or with its target, and leaves nothing
// behind in the index: a new action under the same tag is found, and
// retags find the right ones. frames(1) ends a frame, so the pool lets go.
TEST_F(StepPassTest, AnActionFreedWhileIndexedLeavesNothingBehind) {
    EXPECT_EQ(
        "true true true true nil 1 true, nil, nil, 1",
        run("local victim = node() "
            "for tag = 1, 3 do local a = cc.DelayTime:create(10) a:setTag(tag) victim:runAction(a) end "
            "frames(1) "  // the manager holds the only references now
            "victim:stopActionByTag(2) "
            "local fresh = cc.DelayTime:create(10) fresh:setTag(2) victim:runAction(fresh) "
            "log(victim:getActionByTag(2) == fresh) "
            "victim:getActionByTag(1):setTag(2) log(victim:getActionByTag(2) ~= fresh) "
            "victim:stopActionByTag(2) log(victim:getActionByTag(2) == fresh) "
            "frames(1) "
            // Stopped during a step: freed when the step ends.
            "victim:runAction(call(function() victim:stopActionByTag(3) victim:stopActionByTag(2) "
            "  local again = cc.DelayTime:create(10) again:setTag(3) victim:runAction(again) "
            "  log(victim:getActionByTag(3) == again) end)) "
            "am:update(0) log(victim:getActionByTag(2)) log(victim:getNumberOfRunningActions()) "
            "frames(1) "
            // With the target: a node born later, maybe where it was, starts clean.
            "victim:removeFromParent() log(tolua.isnull(victim)) "
            "local n = node() n:runAction(cc.DelayTime:create(10)) "
            "return logged(), n:getActionByTag(3), n:getActionByTag(2), n:getNumberOfRunningActions()"));
}

// A keeper that is freed before the object it kept state for is no longer
// told of its death.
TEST_F(StepPassTest, AKeeperFreedFirstIsNotToldOfTheDeath) {
    ASSERT_EQ("", run("kept = cc.Node:create() kept:retain() keeper = cc.ActionManager:new() keeper:retain() "
                      "keeper:addAction(cc.MoveBy:create(1, {x = 1, y = 1}), kept, false)"));
    test_support::drainPool();
    EXPECT_EQ("1", run("return keeper:getNumberOfRunningActionsInTarget(kept)"));
    // The manager goes first, then the node it kept actions for.
    EXPECT_EQ("true", run("keeper:release() keeper = nil kept:release() kept = nil return true"));
}

}  // namespace

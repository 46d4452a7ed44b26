// Node, scheduler, menu and call-function handlers from Lua: the count and
// self checks, and the handlers called by the real engine (node events of a
// running scene, scheduler frames, menu taps, actions run on targets).
#include <gtest/gtest.h>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/node_variants.h"
#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "engine/base/Scheduler.h"
#include "tests/bindings/LuaCallTable.h"

using bindings_test::LuaCase;

namespace {

// `node` and `item` are locals, so whatever a later run() needs is put in a global, such as
// `target` or `before`. args() stores the argument count in n because a table's length can't show
// a trailing nil: a call function run without a target is expected to give n 1 and got[1] nil.
const char* kScriptHandlersPrelude =
    "local node = cc.Node:create()\n"
    "local item = cc.MenuItem:new()\n" BINDINGS_TEST_STORED_FUNCTIONS
    "local function args(...) return {n = select('#', ...), ...} end\n" BINDINGS_TEST_PLAY_ACTION;

// Gives each case a running scene, since nodes hear their events and tick only beneath one.
class ScriptHandlersTest : public bindings_test::LuaCallTest {
protected:
    ScriptHandlersTest() : LuaCallTest(kScriptHandlersPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        auto* director = veng::Director::getInstance();
        scene = veng::Scene::create();
        // The director switches scenes in its next frame, so one mainLoop() is run here and the
        // assertion makes sure the switch has happened before a test adds nodes to the scene.
        director->replaceScene(scene);
        director->mainLoop();
        ASSERT_EQ(scene, director->getRunningScene());
        pushGlobal(scene, "scene");
    }

    // One scheduler pass of `dt` seconds, as a frame runs it; the Lua stack
    // is left where it was.
    void frame(float dt) {
        // A handler call that left a value on the Lua stack, or took one too many, would show here
        // as a changed top.
        const int top = lua_gettop(L);
        // Updates the scheduler directly instead of through mainLoop(), so handlers get the `dt`
        // the test chose and not measured time.
        veng::Director::getInstance()->getScheduler()->update(dt);
        ASSERT_EQ(top, lua_gettop(L));
    }

    // Held by the director as its running scene; the fixture takes no reference of its own.
    veng::Scene* scene = nullptr;
};

// Methods are taken off the object and called as plain functions, with self as the first argument
// after the function. The count in a message leaves self out: passing only `node` reports 0. For
// cc.CallFunc.create the class table stands as self, and though the message names 1, a second
// argument is accepted too, as the call-function cases show.
TEST_F(ScriptHandlersTest, CountsAndSelfAreChecked) {
    expectTable({
        {"return err(node.registerScriptHandler, node)",
         "cc.Node:registerScriptHandler has wrong number of arguments: 0, was expecting 1\n"},
        {"return err(node.unregisterScriptHandler, node, print)",
         "cc.Node:unregisterScriptHandler has wrong number of arguments: 1, was expecting 0\n"},
        {"return err(node.scheduleUpdateWithPriorityLua, node, print)",
         "cc.Node:scheduleUpdateWithPriorityLua has wrong number of arguments: 1, was expecting 2\n"},
        {"return err(node.unscheduleUpdate, node, 1)",
         "cc.Node:unscheduleUpdate has wrong number of arguments: 1, was expecting 0\n"},
        {"return err(item.registerScriptTapHandler, item, print, 1)",
         "cc.MenuItem:registerScriptTapHandler has wrong number of arguments: 2, was expecting 1\n"},
        {"return err(item.unregisterScriptTapHandler, item, 1)",
         "cc.MenuItem:unregisterScriptTapHandler has wrong number of arguments: 1, was expecting 0\n"},
        {"return err(cc.CallFunc.create, cc.CallFunc)",
         "cc.CallFunc:create has wrong number of arguments: 0, was expecting 1\n"},
        {"return err(cc.CallFunc.create, cc.CallFunc, print, 1, 2)",
         "cc.CallFunc:create has wrong number of arguments: 3, was expecting 1\n"},
        // A wrong count stores nothing.
        {"local before = ids() pcall(cc.CallFunc.create, cc.CallFunc, print, 1, 2) "
         "pcall(node.scheduleUpdateWithPriorityLua, node, print) return ids() - before",
         "0"},
        {"return err(node.registerScriptHandler, nil, print)",
         "invalid 'self' in function 'lua_veng_Node_registerScriptHandler'"},
        {"return err(item.registerScriptTapHandler, node, print)",
         "invalid 'self' in function 'lua_veng_MenuItem_registerScriptTapHandler'"},
        {"return err(node.unscheduleUpdate, cc.PolygonInfo:new())",
         "invalid 'self' in function 'lua_veng_Node_unscheduleUpdate'"},
    });
    // Kept in a global so that the Lua value outlives the node: nothing on the engine side retains
    // it, so draining the pool destroys it, and the self check must then refuse the value left
    // behind.
    ASSERT_EQ("", run("dead = cc.Node:create()"));
    bindings_test::drainPool();
    EXPECT_EQ("invalid 'self' in function 'lua_veng_Node_scheduleUpdateWithPriorityLua'",
              run("return err(dead.scheduleUpdateWithPriorityLua, dead, print, 0)"));
}

TEST_F(ScriptHandlersTest, NodeEventsReachTheLastRegisteredFunction) {
    // In order: registering returns nothing, print is not held, the replaced `first` is no longer
    // held, two registrations leave one id, and unregistering a node that had no handler changes
    // no count. The retain() keeps the node alive for the runs that follow.
    EXPECT_EQ("0, true, false, 1, 0",
              run("events = {}\n"
                  "function first(e) events[#events + 1] = 'first ' .. e end\n"
                  "local before = ids()\n"
                  "local results = select('#', node:registerScriptHandler(first))\n"
                  "node:registerScriptHandler(function(e) events[#events + 1] = e end)\n"
                  "local replaced = ids() - before\n"
                  "before = ids() cc.Node:create():unregisterScriptHandler()\n"
                  "target = node node:retain()\n"
                  "return results, holds(print) == false, holds(first), replaced, "
                  "ids() - before"));
    // Adding to the running scene brings the two enter events, and removal brings the other three.
    // None carries the 'first ' prefix, so the replaced function heard nothing.
    EXPECT_EQ("enter, enterTransitionFinish, exitTransitionStart, exit, cleanup",
              run("scene:addChild(target) target:removeFromParent() return table.concat(events, ', ')"));
    // Unregistered: no more events, and the id is released.
    EXPECT_EQ("-1, 5", run("local before = ids() target:unregisterScriptHandler() scene:addChild(target) "
                           "target:removeFromParent() return ids() - before, #events"));
    // A value that is not a function removes the handler and installs none.
    EXPECT_EQ("-1, 0", run("target:registerScriptHandler(print) local before = ids() "
                           "target:registerScriptHandler(5) events = {} scene:addChild(target) "
                           "target:removeFromParent() target:release() return ids() - before, #events"));
}

TEST_F(ScriptHandlersTest, ANodeUpdateTicksEveryFrameUntilUnscheduled) {
    // `before` is taken ahead of the first schedule and kept for the whole test, so each later
    // difference is the number of ids this test holds at that point.
    ASSERT_EQ("", run("ticks = {} before = ids() updated = cc.Node:create() scene:addChild(updated)\n"
                      "updated:scheduleUpdateWithPriorityLua(function(dt) ticks[#ticks + 1] = dt end, 0)"));
    frame(0.25f);
    frame(0.25f);
    // Differs from the earlier steps so that the third tick can be told from the second. Quarters
    // and halves are exact in binary, so they print as 0.25 and 0.5 after passing from float to
    // Lua number.
    frame(0.5f);
    EXPECT_EQ("0.25, 0.5, 1", run("return ticks[2], ticks[3], ids() - before"));
    // A second function replaces the first, whose id goes.
    ASSERT_EQ(
        "", run("ticks = {} updated:scheduleUpdateWithPriorityLua(function(dt) ticks[#ticks + 1] = -dt end, "
                "2.7)"));
    // The second function stores the negated step, so -0.25 can only come from it, and a count
    // still at 1 shows that the first function's id was released. Its priority of 2.7 shows that a
    // fraction is accepted.
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ("-0.25, 1", run("return ticks[1], ids() - before"));
    // Unscheduling must both stop the ticks and bring the count back to `before`.
    ASSERT_EQ("", run("ticks = {} updated:unscheduleUpdate()"));
    frame(0.25f);
    EXPECT_EQ("0, 0", run("return #ticks, ids() - before"));
    // An unreadable priority schedules nothing and keeps no id.
    ASSERT_EQ("", run("updated:scheduleUpdateWithPriorityLua(function() ticks[#ticks + 1] = 1 end, {})"));
    frame(0.25f);
    frame(0.25f);
    EXPECT_EQ("0, 0", run("return #ticks, ids() - before"));
    // A node that dies takes its update's id with it.
    ASSERT_EQ("", run("updated:removeFromParent() local lone = cc.Node:create() "
                      "lone:scheduleUpdateWithPriorityLua(function() ticks[#ticks + 1] = 1 end, 0) "
                      "assert(ids() - before == 1)"));
    // `lone` has no parent, so this drain destroys it. The assert in the script before it matters:
    // without proof that an id was held, the 0 below would say nothing about its release.
    bindings_test::drainPool();
    frame(0.25f);
    EXPECT_EQ("0, 0", run("return #ticks, ids() - before"));
}

TEST_F(ScriptHandlersTest, ANodeOffTheSceneTicksOnceItEnters) {
    // Retained because no parent holds the node between runs; without that, the next pool drain
    // could destroy it. The release() at the end balances it.
    ASSERT_EQ("", run("ticks = 0 later = cc.Node:create() later:retain()\n"
                      "later:scheduleUpdateWithPriorityLua(function() ticks = ticks + 1 end, 0)"));
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ("0", run("return ticks"));
    // From here the node is in the running scene. Two more frames must give exactly 2 ticks: both
    // count, and the two frames before it entered are not made up for. Ticks are counted, not
    // summed, as 0.1 is not exact in binary.
    ASSERT_EQ("", run("scene:addChild(later)"));
    frame(0.1f);
    frame(0.1f);
    EXPECT_EQ("2", run("later:removeFromParent() later:release() return ticks"));
}

// The handler gets two arguments, the tag and the item. rawequal shows that the item arrives as
// the very userdata the script holds, and the cc.MenuItemFont case that it keeps its derived type.
// In the last case a second unregister finds no handler and must do no harm.
TEST_F(ScriptHandlersTest, AMenuTapPassesTheTagAndTheItem) {
    expectTable({
        {"local got item:setTag(7) item:registerScriptTapHandler(function(...) got = args(...) end) "
         "item:activate() return got.n, got[1], rawequal(got[2], item)",
         "2, 7, true"},
        {"local font = cc.MenuItemFont:new() local got font:setTag(3) "
         "font:registerScriptTapHandler(function(...) got = args(...) end) font:activate() "
         "return got[1], tolua.type(got[2])",
         "3, cc.MenuItemFont"},
        {"local calls = 0 item:registerScriptTapHandler(function() calls = calls + 1 end) "
         "item:unregisterScriptTapHandler() item:activate() item:unregisterScriptTapHandler() return calls",
         "0"},
    });
}

// A table given to create() is the second argument of the first run only, so three plays count 2,
// 1, 1. Any other extra value, such as 5, is never passed. The table is shared between an action
// and its clones: when the clone plays first it gets 2 arguments, and the original then gets 1.
TEST_F(ScriptHandlersTest, ACallFunctionPassesItsTargetAndATableOnce) {
    expectTable({
        {"local got local a = cc.CallFunc:create(function(...) got = args(...) end) "
         "play(a, node) return tolua.type(a), got.n, rawequal(got[1], node)",
         "cc.CallFunc, 1, true"},
        // The target under its most derived class; nil without one.
        {"local got local a = cc.CallFunc:create(function(...) got = args(...) end) "
         "play(a, cc.Sprite:new()) local t = tolua.type(got[1]) "
         "cc.CallFunc:create(function(...) got = args(...) end):execute() return t, got.n, got[1]",
         "cc.Sprite, 1, nil"},
        {"local counts, t = {}, {} local a = cc.CallFunc:create(function(...) local g = args(...) "
         "counts[#counts + 1] = g.n counts.same = counts.same or rawequal(g[2], t) end, t) "
         "play(a, node) play(a, node) play(a, node) return counts[1], counts[2], counts[3], counts.same",
         "2, 1, 1, true"},
        {"local counts = {} local a = cc.CallFunc:create(function(...) counts[#counts + 1] = select('#', "
         "...) "
         "end, 5) play(a, node) play(a, node) return counts[1], counts[2]",
         "1, 1"},
        // The table goes with the first run of the action or any clone. A clone
        // reaches Lua under the base class the generated clone declares.
        {"local counts = {} local a = cc.CallFunc:create(function(...) counts[#counts + 1] = select('#', "
         "...) "
         "end, {}) local c = a:clone() play(c, node) play(a, node) play(c, node) "
         "return counts[1], counts[2], counts[3]",
         "2, 1, 1"},
        // A clone has its own handler for the same function.
        {"local calls = 0 local a = cc.CallFunc:create(function() calls = calls + 1 end) local c = a:clone() "
         "ScriptHandlerMgr:getInstance():unregisterScriptHandler(a, 2) play(a, node) play(c, node) "
         "return rawequal(a, c), calls",
         "false, 1"},
        // A value that is not a function: the action runs and calls nothing,
        // and so does its copy.
        {"local a = cc.CallFunc:create(5) play(a, node) local c = a:clone() play(c, node) "
         "return tolua.type(a), tolua.type(c), rawequal(a, c)",
         "cc.CallFunc, cc.Action, false"},
        // An action whose handler was taken away still copies: the copy
        // calls nothing either, in a sequence as alone.
        {"local calls = 0 local a = cc.CallFunc:create(function() calls = calls + 1 end) "
         "ScriptHandlerMgr:getInstance():unregisterScriptHandler(a, 2) local c = a:clone() "
         "play(cc.Sequence:create(c, a:clone()), node) play(c, node) "
         "return tolua.type(c), calls",
         "cc.Action, 0"},
    });
}

// The weak table lets the test watch the value without keeping it alive: its entry turns nil after
// a collection only when nothing else refers to the table, the bindings included.
TEST_F(ScriptHandlersTest, TheExtraValueIsReleasedByTheFirstRunOrTheLastAction) {
    EXPECT_EQ("true", run("local t = {} weak = setmetatable({t}, {__mode = 'v'})\n"
                          "local a = cc.CallFunc:create(function() end, t) t = nil\n"
                          "a:execute() collectgarbage() collectgarbage() return weak[1] == nil"));
    // Never run: the value goes with the last of the action and its clones.
    ASSERT_EQ("", run("local t = {} weak = setmetatable({t}, {__mode = 'v'})\n"
                      "local a = cc.CallFunc:create(function() end, t) clone = a:clone() clone:retain()"));
    // Destroys the original action, which nothing retains, and leaves the retained clone. The
    // value must survive the collections that follow, since the clone has not run and could still
    // pass it on.
    bindings_test::drainPool();
    EXPECT_EQ("true", run("collectgarbage() collectgarbage() return weak[1] ~= nil"));
    // Dropping the clone's last reference must let go of the value as well, though neither action
    // ever ran.
    EXPECT_EQ("true",
              run("clone:release() clone = nil collectgarbage() collectgarbage() return weak[1] == nil"));
}

}  // namespace

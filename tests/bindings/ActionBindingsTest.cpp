// The action base classes and the action manager from Lua, against the
// stand-in's real action manager.
#include <gtest/gtest.h>

extern "C" {
#include "lua.h"
}

#include "bindings/auto/core/actions_base.h"
#include "bindings/module_openers.h"
#include "engine/2d/Node.h"
#include "engine/2d/Sprite.h"
#include "tests/bindings/LuaCallTable.h"

using bindings_test::LuaCase;

namespace {

// Runs short Lua scripts against the bound action classes and compares their joined return values,
// or the exact error text, with what is expected. Each script finds the prelude's fresh manager as
// m and the fixture's nodes as globals, drives actions through a manager or by hand, and the C++
// side then checks the nodes themselves where the effect matters. The prelude's m is a local and
// ends with its script, so tests that span several runs keep their objects in globals and retain
// them. Objects not retained go when the pool is drained, which the lifetime tests use to destroy
// nodes at a chosen moment.
const char* kActionPrelude = BINDINGS_TEST_CLASSES_BELOW "local m = cc.ActionManager:new()\n";

// Adds two nodes and a sprite to the Lua call fixture, each under a global name, so that a script
// and the C++ checks after it look at the same objects.
class ActionBindingsTest : public bindings_test::LuaCallTest {
protected:
    ActionBindingsTest() : LuaCallTest(kActionPrelude) {}

    // The base class goes first, since the globals need its Lua state.
    void SetUp() override {
        LuaCallTest::SetUp();
        pushGlobal(node, "node");
        pushGlobal(node2, "node2");
        pushGlobal(static_cast<veng::Node*>(sprite), "sprite");  // sprites have no Lua class yet
    }

    // The fixture's objects live until the end of the case, as globals.

    veng::Node* node = veng::Node::create();
    // The member initialisers run when the fixture is constructed, before SetUp, so the pointers
    // are ready when it pushes them.
    veng::Node* node2 = veng::Node::create();
    veng::Sprite* sprite = veng::Sprite::create();
};

TEST_F(ActionBindingsTest, FollowTakesAnOptionalBoundary) {
    // Argument counts leave out self, so create called with only the class counts as 0. A wrong
    // count and a wrong type fail differently: three arguments give the count message, while the
    // right count with a number for the boundary gives "invalid arguments". The error text is
    // compared to the last character: messages from create end in a newline and a space, those
    // from new and from methods in a space and a newline.
    expectTable({
        {"local f = cc.Follow:create(node) return tolua.type(f), f:isBoundarySet()", "cc.Follow, false"},
        {"local f = cc.Follow:create(node, {width = 960, height = 540}) return f:isBoundarySet()", "true"},
        {"local f = cc.Follow:new() return f:initWithTarget(node), f:isBoundarySet()", "true, false"},
        {"return cc.Follow:new():initWithTarget(nil)", "false"},
        {"return err(cc.Follow.create, cc.Follow)",
         "cc.Follow:create has wrong number of arguments: 0, was expecting 1\n "},
        {"return err(cc.Follow.create, cc.Follow, node, {}, 1)",
         "cc.Follow:create has wrong number of arguments: 3, was expecting 1\n "},
        {"return err(cc.Follow.create, cc.Follow, node, 5)",
         "invalid arguments in function 'lua_veng_Follow_create'"},
        {"return err(cc.Follow.new, cc.Follow, 1)",
         "cc.Follow:Follow has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

TEST_F(ActionBindingsTest, ActionTagsTargetsAndVoidResults) {
    // Numbers are cut to a 32-bit integer: 2.9 becomes 2, and 3e9, which does not fit, becomes
    // -2147483648. Methods without a result, such as stop and setTarget, return the object they
    // were called on, which rawequal confirms is the same Lua value. An action that was given no
    // tag reads -1. The base classes cc.Action and cc.ActionInstant have no new, so that field
    // reads nil.
    expectTable({
        {"local a = cc.Hide:create() a:setTag(2.9) return a:getTag()", "2"},
        {"local a = cc.Hide:create() a:setTag(3e9) return a:getTag()", "-2147483648"},
        {"local a = cc.Hide:create() return rawequal(a:stop(), a), rawequal(a:setTarget(node), a)",
         "true, true"},
        {"local a = cc.Hide:create() a:setTarget(node) return rawequal(a:getTarget(), node)", "true"},
        {"local a = cc.Hide:create() a:setOriginalTarget(node2) return rawequal(a:getOriginalTarget(), "
         "node2)",
         "true"},
        {"return cc.Hide:create():getTarget()", "nil"},
        {"local h = cc.Hide:create() h:setDuration(2) return h:getDuration(), h:getTag(), h:isDone()",
         "2, -1, false"},
        {"return err(cc.Hide.create, cc.Hide, 1)",
         "cc.Hide:create has wrong number of arguments: 1, was expecting 0\n "},
        {"return err(cc.Hide:create().setTag, cc.Hide:create())",
         "cc.Action:setTag has wrong number of arguments: 0, was expecting 1 \n"},
        {"return cc.CallFunc:new():getTargetCallback()", "nil"},
        {"local c = cc.CallFunc:new() c:setTargetCallback(node) return rawequal(c:getTargetCallback(), node)",
         "true"},
        {"return tolua.type(cc.Hide:create():clone()), tolua.type(cc.FlipX:create(true):reverse())",
         "cc.Hide, cc.FlipX"},
        {"return tolua.type(cc.Follow:create(node):clone()), tolua.type(cc.FlipY:new():clone())",
         "cc.Follow, cc.FlipY"},
        {"return tolua.type(cc.ActionManager:new()), cc.Action.new, cc.ActionInstant.new",
         "cc.ActionManager, nil, nil"},
    });
}

TEST_F(ActionBindingsTest, ManagerQueriesAndArguments) {
    // The third argument of addAction must be present but may be nil, which counts towards the
    // three and starts the action unpaused; leaving it out is a count error. With no actions
    // added, pauseAllRunningActions still returns a table, an empty one. resumeTargets accepts an
    // empty table and returns the manager, but refuses a plain number.
    expectTable({
        {"return #m:pauseAllRunningActions()", "0"},
        {"return m:getActionByTag(7, node)", "nil"},
        {"local a = cc.Hide:create() a:setTag(7) m:addAction(a, node, nil) "
         "return rawequal(m:getActionByTag(7, node), a), m:getNumberOfRunningActionsInTarget(node)",
         "true, 1"},
        {"return err(m.addAction, m, cc.Hide:create(), node)",
         "cc.ActionManager:addAction has wrong number of arguments: 2, was expecting 3 \n"},
        {"return err(m.addAction, m, node, node, false)",
         "invalid arguments in function 'lua_veng_ActionManager_addAction'"},
        {"return rawequal(m:resumeTargets({}), m)", "true"},
        {"return err(m.resumeTargets, m, 42)",
         "invalid arguments in function 'lua_veng_ActionManager_resumeTargets'"},
        {"return err(cc.ActionManager.new, cc.ActionManager, 1)",
         "cc.ActionManager:ActionManager has wrong number of arguments: 1, was expecting 0 \n"},
    });
}

TEST_F(ActionBindingsTest, ManagerStepsRealActions) {
    // One update is enough for an instant action to take effect. The script returns nothing, so
    // its result is the empty text, and an error would show up here instead.
    EXPECT_EQ("", run("m:addAction(cc.Hide:create(), node, nil) m:update(0.016)"));
    EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionBindingsTest, PausedTargetsResumeThroughAnArrayThatSkipsOtherValues) {
    // The manager is a retained global because the second run goes on with it. Pausing happens
    // before the first update, so neither hide action has run yet, and the returned array lists
    // the nodes in the order their actions were added.
    EXPECT_EQ("2, true, true", run("_G.manager = cc.ActionManager:new() manager:retain()\n"
                                   "manager:addAction(cc.Hide:create(), node, false)\n"
                                   "manager:addAction(cc.Hide:create(), node2, false)\n"
                                   "local paused = manager:pauseAllRunningActions()\n"
                                   "manager:update(0.016)\n"
                                   "return #paused, rawequal(paused[1], node), rawequal(paused[2], node2)"));
    // The update made while paused had no effect on either node.
    EXPECT_TRUE(node->isVisible());
    EXPECT_TRUE(node2->isVisible());
    // The 42 is skipped without an error and does not end the array, so node2 behind it is resumed
    // too. This run also gives back the reference taken by retain.
    EXPECT_EQ("", run("manager:resumeTargets({node, 42, node2}) manager:update(0.016) manager:release()"));
    EXPECT_FALSE(node->isVisible());
    EXPECT_FALSE(node2->isVisible());
}

TEST_F(ActionBindingsTest, FlipCreatedWithNilSetsFalse) {
    // Starts out flipped, so that a nil read as false makes a visible change; the FlipY half then
    // goes the other way with true.
    sprite->setFlippedX(true);
    EXPECT_EQ("", run("local f = cc.FlipX:create(nil) f:startWithTarget(sprite) f:update(1)"));
    EXPECT_FALSE(sprite->isFlippedX());
    EXPECT_EQ("", run("local f = cc.FlipY:create(true) f:startWithTarget(sprite) f:update(1)"));
    EXPECT_TRUE(sprite->isFlippedY());
}

// An action holds no node: once its target or original target is gone it
// reads nil there, whatever started it, and a node born later at the same
// address is not taken for it. Each case answers what `targets` read.
TEST_F(ActionBindingsTest, AnActionsTargetReadsNilOnceItsNodeIsGone) {
    // Lets a script drain the pool in the middle of its run, so it can read the same action before
    // and after the nodes it created are destroyed.
    lua_register(L, "drain", bindings_test::drainFromLua);
    // Answers the target and then the original target, each as "nil", as "node" for the fixture's
    // node, or as "other" for a different one. Being a local function, it has to be put in front
    // of the code of each case.
    const std::string targets =
        "local function targets(a)\n"
        "  local function named(n) return n == nil and 'nil' or rawequal(n, node) and 'node' or 'other' end\n"
        "  return named(a:getTarget()) .. ' ' .. named(a:getOriginalTarget())\n"
        "end\n";
    // The scripts retain their actions but not the nodes they create, so drain() destroys the
    // nodes while the actions live on. In the case finished by a manager, the update clears the
    // target but leaves the original, giving "nil other", and the drain turns that into "nil nil".
    // In the sequence case, the first update starts the sequence and the second moves it on, so
    // its first part already has a node to lose. The 200 new nodes make it likely that the freed
    // address is used again.
    for (const LuaCase& c : std::vector<LuaCase>{
             // Running on the director's manager when its node goes.
             {"local a = cc.MoveBy:create(1, {x = 1, y = 1}) a:retain()\n"
              "cc.Node:create():runAction(a) drain()\n"
              "local t = targets(a) a:release() return t",
              "nil nil"},
             // Finished by a manager (its target cleared), then its node goes.
             {"local a = cc.Hide:create() a:retain() m:retain()\n"
              "m:addAction(a, cc.Node:create(), false) m:update(0)\n"
              "local finished = targets(a) drain()\n"
              "local t = targets(a) a:release() m:release() return finished, t",
              "nil other, nil nil"},
             // Started by hand, or named by hand: each node read as it lives.
             {"local a = cc.MoveBy:create(1, {x = 1, y = 1}) a:retain()\n"
              "a:startWithTarget(cc.Node:create()) drain()\n"
              "local t = targets(a) a:release() return t",
              "nil nil"},
             {"local a = cc.Hide:create() a:retain()\n"
              "a:setTarget(cc.Node:create()) a:setOriginalTarget(node) drain()\n"
              "local t = targets(a) a:setTarget(node) a:setOriginalTarget(cc.Node:create()) drain()\n"
              "local u = targets(a) a:release() return t, u",
              "nil node, node nil"},
             // The parts of a sequence the script keeps.
             {"local move = cc.MoveBy:create(1, {x = 1, y = 1}) move:retain()\n"
              "local s = cc.Sequence:create({move, cc.Hide:create()}) s:retain() m:retain()\n"
              "m:addAction(s, cc.Node:create(), false) m:update(0) m:update(0.5)\n"
              "local started = targets(move) drain()\n"
              "local t, u = targets(move), targets(s) move:release() s:release() m:release()\n"
              "return started, t, u",
              "other other, nil nil, nil nil"},
             // The action a targeted action runs, on the node it held.
             {"local hide = cc.Hide:create() hide:retain()\n"
              "cc.TargetedAction:create(cc.Node:create(), hide):startWithTarget(node)\n"
              "local started = targets(hide) drain()\n"
              "local t = targets(hide) hide:release() return started, t",
              "other other, nil nil"},
             // Nodes born after it went are not its target; nor is a clone's.
             {"local a = cc.Hide:create() a:retain() a:startWithTarget(cc.Node:create()) drain()\n"
              "local born, taken = {}, 0\n"
              "for i = 1, 200 do\n"
              "  born[i] = cc.Node:create()\n"
              "  if rawequal(a:getTarget(), born[i]) or rawequal(a:getOriginalTarget(), born[i]) then\n"
              "    taken = taken + 1\n"
              "  end\n"
              "end\n"
              "local t = targets(a) a:release() return taken, t",
              "0, nil nil"},
             {"local a = cc.Hide:create() a:startWithTarget(node) return targets(a:clone()), targets(a)",
              "nil nil, node node"},
             // Stepped by hand after its node went, it changes nothing;
             // started again, it has its new node.
             {"local a = cc.MoveBy:create(1, {x = 1, y = 1}) a:retain()\n"
              "a:startWithTarget(cc.Node:create()) drain() a:step(0) a:step(1)\n"
              "local done = a:isDone() a:startWithTarget(node)\n"
              "local t = targets(a) a:release() return done, t",
              "true, node node"},
         })
        EXPECT_EQ(c.expected, run(targets + c.code)) << "for: " << c.code;
}

TEST_F(ActionBindingsTest, DestroyedActionRaisesTheSelfError) {
    // Kept in a global so the second run can use the same Lua value after the pool has been
    // drained.
    EXPECT_EQ("1", run("_G.action = cc.Hide:new() action:retain() return 1"));
    // Gives up the pool's reference, so the script's own retain is the last one and the release in
    // the next run destroys the action. The Lua value remains, but it reads as null and its
    // methods raise the self error.
    bindings_test::drainPool();
    EXPECT_EQ("invalid 'self' in function 'lua_veng_Action_getTag', true",
              run("action:release() return err(action.getTag, action), tolua.isnull(action)"));
}

// Every action class a script can make, in every module the launch opens,
// found among the registered classes (those below cc.Action with a `new` or
// a creator): its clone is an object of its own class. Made with `new`, or
// where it has none with its creator.
TEST_F(ActionBindingsTest, EveryActionAScriptCanMakeAnswersCloneWithItsOwnClass) {
    // An opener may leave values on the Lua stack, so the height is restored after each one.
    for (lua_CFunction open : bindings::kLaunchOpeners) {
        const int top = lua_gettop(L);
        open(L);
        lua_settop(L, top);
    }
    // The first result counts the classes that could be made and the second lists the failures,
    // sorted so the text is stable. The exact count keeps a search that finds too few classes from
    // passing, and it changes whenever a class that can be made is added or removed. The creators
    // table serves classes without a new of their own. rawget looks only in the class itself,
    // because a new inherited from a parent would make an object of the parent's class. A name
    // such as cc.Hide is split into the global table cc and its field Hide.
    EXPECT_EQ("106, ", run(R"(
local move = cc.MoveBy:create(1, {x = 1})
local points = {{x = 0, y = 0}, {x = 10, y = 0}}
local creators = {
  ['cc.ActionTween'] = function() return cc.ActionTween:create(1, 'x', 0, 1) end,
  ['cc.CatmullRomBy'] = function() return cc.CatmullRomBy:create(1, points) end,
  ['cc.CatmullRomTo'] = function() return cc.CatmullRomTo:create(1, points) end,
  ['cc.PageTurn3D'] = function() return cc.PageTurn3D:create(1, {width = 2, height = 2}) end,
  ['cc.EaseRateAction'] = function() return cc.EaseRateAction:create(move, 2) end,
}
local made, wrong = 0, {}
for _, name in ipairs(classesBelow('cc.Action', 'new', 'create')) do
  local module, plain = name:match('^(%w+)%.(.+)$')
  local class = _G[module][plain]
  local a = creators[name] and creators[name]() or rawget(class, 'new') and class:new()
  if not a then
    wrong[#wrong + 1] = 'no way to make ' .. name
  else
    made = made + 1
    local c = a:clone()
    if tolua.type(c) ~= name then wrong[#wrong + 1] = name .. ': ' .. tolua.type(c) end
  end
end
table.sort(wrong)
return made, table.concat(wrong, ', ')
)"));
}

}  // namespace

// Actions nest to a bound as nodes do: starting, stepping, stopping,
// cloning and reversing an action go down its parts by recursion, so a
// composite or wrapper that would make a chain of more than 1000 actions is
// refused with an error to the script, by every way of making one and of
// giving one its parts, and an action never comes to hold itself. The
// deepest action allowed of each kind runs through every walk and goes.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "tests/bindings/LuaCallTable.h"

namespace {

// nest(wrap) wraps a move in actions, each made by wrap(inner) around the
// one before, until one is refused (or a million were made): the top
// action, how many were made and the refusal's text without its position
// ('' for none). walk(a) runs `a` on a fresh node through the action
// manager (started, stepped, told it is done and stopped, or let go), then
// its copy and its reverse, and answers the node's x as it ended.
const char* kActionNestingPrelude =
    "local function move() return cc.MoveBy:create(1, {x = 1, y = 0}) end\n"
    "local function nothing() return cc.DelayTime:create(0) end\n"
    "local function nest(wrap)\n"
    "  local top, made = move(), 0\n"
    "  for i = 1, 1000000 do\n"
    "    local ok, a = pcall(wrap, top)\n"
    "    if not ok then return top, made, (a:gsub('^%[.-%]:%d+: ', '')) end\n"
    "    top, made = a, made + 1\n"
    "  end\n"
    "  return top, made, ''\n"
    "end\n"
    "local manager = cc.Director:getInstance():getActionManager()\n"
    "local target = cc.Node:create()\n"
    "local function play(a)\n"
    "  local n = cc.Node:create()\n"
    "  target = n\n"
    "  manager:addAction(a, n, false)\n"
    "  manager:update(0) manager:update(0.5) manager:update(10)\n"
    "  manager:removeAllActionsFromTarget(n)\n"
    "  return n:getPositionX()\n"
    "end\n"
    "local function walk(a)\n"
    "  local x = play(a)\n"
    "  local copy, reversed = a:clone(), a:reverse()\n"
    "  if copy then play(copy) end\n"
    "  if reversed then play(reversed) end\n"
    "  return x\n"
    "end\n"
    // nestEach(names, wrap) is nest(wrap(class)) for each class named, its
    // count and refusal when every class gave the same, else the first
    // that differed.
    "local function nestEach(names, wrap)\n"
    "  local first\n"
    "  for _, name in ipairs(names) do\n"
    "    local top, made, e = nest(wrap(cc[name]))\n"
    "    local x = walk(top)\n"
    "    local seen = made .. ', ' .. e:gsub(name, '<class>') .. ', ' .. x\n"
    "    if first and seen ~= first then return name .. ': ' .. seen end\n"
    "    first = seen\n"
    "  end\n"
    "  return first\n"
    "end\n";

class ActionNestingTest : public bindings_test::LuaCallTest {
protected:
    ActionNestingTest() : LuaCallTest(kActionNestingPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        lua_register(L, "drain", bindings_test::drainFromLua);
    }
};

// Each row nests one kind by one way; the top action, 1000 actions deep
// (999 made around the move), runs through every walk.
TEST_F(ActionNestingTest, AnActionDeeperThanTheWalksCanTakeIsRefusedAsItIsMade) {
    expectTable({
        // The list creators, with actions and with a table.
        {"local top, made, e = nest(function(a) return cc.Sequence:create(a, nothing()) end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_Sequence_create', 1"},
        {"local top, made, e = nest(function(a) return cc.Sequence:create({nothing(), a}) end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_Sequence_create', 1"},
        {"local top, made, e = nest(function(a) return cc.Spawn:create(a, nothing()) end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_Spawn_create', 1"},
        {"local top, made, e = nest(function(a) return cc.Spawn:create({nothing(), a}) end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_Spawn_create', 1"},
        // A spawn of a list holds it as it is, one level above its
        // actions however many they are; their moves add up.
        {"local list = {} for i = 1, 1001 do list[i] = move() end\n"
         "local e = err(cc.Spawn.create, cc.Spawn, list)\n"
         "return e, walk(cc.Spawn:create(list))",
         "no error, 1001"},
        // The init methods of an action made empty.
        {"local top, made, e = nest(function(a) local s = cc.Sequence:new() s:initWithTwoActions(a, "
         "nothing()) "
         "return s end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function "
         "'lua_veng_Sequence_initWithTwoActions', 1"},
        {"local top, made, e = nest(function(a) local s = cc.Spawn:new() s:initWithTwoActions(nothing(), a) "
         "return s end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function "
         "'lua_veng_Spawn_initWithTwoActions', 1"},
        // Each wrapper by its creator, its init method and its setter.
        {"local top, made, e = nest(function(a) return cc.Repeat:create(a, 1) end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_Repeat_create', 1"},
        {"local top, made, e = nest(function(a) local r = cc.Repeat:new() r:initWithAction(a, 1) return r "
         "end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_Repeat_initWithAction', "
         "1"},
        {"local top, made, e = nest(function(a) local r = cc.Repeat:create(nothing(), 1) r:setInnerAction(a) "
         "return r end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_Repeat_setInnerAction', "
         "1"},
        // The innermost loop runs a run a second of the walk's 10.5.
        {"local top, made, e = nest(function(a) return cc.RepeatForever:create(a) end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_RepeatForever_create', "
         "10.5"},
        {"local top, made, e = nest(function(a) local r = cc.RepeatForever:new() r:initWithAction(a) return "
         "r end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function "
         "'lua_veng_RepeatForever_initWithAction', 10.5"},
        {"local top, made, e = nest(function(a) local r = cc.RepeatForever:new() r:setInnerAction(a) return "
         "r end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function "
         "'lua_veng_RepeatForever_setInnerAction', 10.5"},
        // A speed is no interval action, so nothing holds it: it may take
        // the deepest chain but one.
        {"local top = nest(function(a) return cc.EaseIn:create(a, 2) end)\n"
         "local s = cc.Speed:create(nothing(), 1)\n"
         "return err(cc.Speed.create, cc.Speed, top, 1), err(cc.Speed:new().initWithAction, cc.Speed:new(), "
         "top, 1),\n"
         "  err(s.setInnerAction, s, top), walk(cc.Speed:create(top:getInnerAction(), 1))",
         "parts that would nest actions deeper than 1000 in function 'lua_veng_Speed_create', "
         "parts that would nest actions deeper than 1000 in function 'lua_veng_Speed_initWithAction', "
         "parts that would nest actions deeper than 1000 in function 'lua_veng_Speed_setInnerAction', 1"},
        // A targeted action runs its part on the node of the walk.
        {"local top, made, e = nest(function(a) return cc.TargetedAction:create(target, a) end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_TargetedAction_create', "
         "0"},
        {"local top, made, e = nest(function(a) local t = cc.TargetedAction:new() t:initWithTarget(target, "
         "a) "
         "return t end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function "
         "'lua_veng_TargetedAction_initWithTarget', 0"},
        // Every ease, by its creator and by the init method of its base.
        {"return nestEach({'EaseIn', 'EaseOut', 'EaseInOut', 'EaseRateAction'},\n"
         "  function(class) return function(a) return class:create(a, 2) end end)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_<class>_create', 1"},
        {"return nestEach({'EaseElasticIn', 'EaseElasticOut', 'EaseElasticInOut', 'EaseBounceIn', "
         "'EaseBounceOut',\n"
         "  'EaseBounceInOut', 'EaseBezierAction', 'EaseExponentialIn', 'EaseExponentialOut',\n"
         "  'EaseExponentialInOut', 'EaseSineIn', 'EaseSineOut', 'EaseSineInOut', 'EaseBackIn', "
         "'EaseBackOut',\n"
         "  'EaseBackInOut', 'EaseQuadraticActionIn', 'EaseQuadraticActionOut', 'EaseQuadraticActionInOut',\n"
         "  'EaseQuarticActionIn', 'EaseQuarticActionOut', 'EaseQuarticActionInOut', 'EaseQuinticActionIn',\n"
         "  'EaseQuinticActionOut', 'EaseQuinticActionInOut', 'EaseCircleActionIn', 'EaseCircleActionOut',\n"
         "  'EaseCircleActionInOut', 'EaseCubicActionIn', 'EaseCubicActionOut', 'EaseCubicActionInOut'},\n"
         "  function(class) return function(a) return class:create(a) end end)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_<class>_create', 1"},
        {"local top, made, e = nest(function(a) local s = cc.EaseSineIn:new() s:initWithAction(a) return s "
         "end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function "
         "'lua_veng_ActionEase_initWithAction', 1"},
        {"local top, made, e = nest(function(a) local s = cc.EaseIn:new() s:initWithAction(a, 2) return s "
         "end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function "
         "'lua_veng_EaseRateAction_initWithAction', 1"},
        {"local top, made, e = nest(function(a) local s = cc.EaseElasticOut:new() s:initWithAction(a) "
         "return s end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function "
         "'lua_veng_EaseElastic_initWithAction', 1"},
        // Kinds mixed: the bound counts every level, whatever its kind.
        {"local kinds = {function(a) return cc.Sequence:create(a, nothing()) end,\n"
         "  function(a) return cc.EaseIn:create(a, 2) end, function(a) return cc.Repeat:create(a, 1) end,\n"
         "  function(a) return cc.Spawn:create(nothing(), a) end}\n"
         "local i = 0\n"
         "local top, made, e = nest(function(a) i = i % #kinds + 1 return kinds[i](a) end)\n"
         "return made, e, walk(top)",
         "999, parts that would nest actions deeper than 1000 in function 'lua_veng_Spawn_create', 1"},
    });
}

// An action given itself as a part, directly or through others, is refused,
// and the action refused is as it was. A part takes deeper parts as any
// action does, and, once let go by what held it, deeper ones still.
TEST_F(ActionNestingTest, AnActionNeverHoldsItself) {
    expectTable({
        {"local e = cc.EaseIn:create(move(), 2)\n"
         "return err(e.initWithAction, e, e, 2), walk(e)",
         "parts that would nest actions deeper than 1000 in function "
         "'lua_veng_EaseRateAction_initWithAction', 1"},
        {"local r = cc.Repeat:create(move(), 1)\n"
         "return err(r.setInnerAction, r, r), r:getInnerAction() ~= r, walk(r)",
         "parts that would nest actions deeper than 1000 in function 'lua_veng_Repeat_setInnerAction', true, "
         "1"},
        {"local s = cc.Sequence:create(move())\n"
         "return err(s.initWithTwoActions, s, nothing(), s), walk(s)",
         "parts that would nest actions deeper than 1000 in function 'lua_veng_Sequence_initWithTwoActions', "
         "1"},
        {"local t = cc.TargetedAction:create(target, move())\n"
         "return err(t.initWithTarget, t, target, t), walk(t)",
         "parts that would nest actions deeper than 1000 in function "
         "'lua_veng_TargetedAction_initWithTarget', 0"},
        // Through others.
        {"local inner = cc.Repeat:create(move(), 1)\n"
         "local outer = cc.RepeatForever:create(cc.EaseIn:create(inner, 2))\n"
         "return err(inner.setInnerAction, inner, outer), walk(outer)",
         "deeper parts for an action that is a part of another in function 'lua_veng_Repeat_setInnerAction', "
         "10.25"},
        {"local a = cc.Spawn:create(move(), nothing())\n"
         "local b = cc.Sequence:create(nothing(), a)\n"
         "return err(a.initWithTwoActions, a, b, nothing()), walk(b)",
         "deeper parts for an action that is a part of another in function "
         "'lua_veng_Spawn_initWithTwoActions', 1"},
        {"local r = cc.Repeat:create(cc.EaseIn:create(move(), 2), 1) r:retain()\n"
         "local holder = cc.Speed:create(r, 1)\n"
         "r:setInnerAction(move())\n"
         "local same = r:getInnerAction():getDuration()\n"
         "local deeper = err(r.setInnerAction, r, cc.EaseIn:create(cc.EaseIn:create(move(), 2), 2))\n"
         "local x = walk(holder)\n"
         "holder = nil collectgarbage() drain()\n"
         "r:setInnerAction(cc.EaseIn:create(cc.EaseIn:create(cc.EaseIn:create(move(), 2), 2), 2))\n"
         "local deeperStill = walk(r) r:release()\n"
         "return same, deeper, x, deeperStill",
         "1, no error, 1, 1"},
    });
}

// The depth bound is on the whole: an action that is a part of others (of
// a Speed, a Sequence, a Spawn, an ease, several at once) takes a deeper
// inner action or deeper parts while every chain through it, from the
// actions that hold it down, stays within 1000, and the actions above it
// are as deep as it makes them from then on. A swap that would take a
// chain past 1000 is refused, and the part keeps what it had.
// above(k, a, kind) wraps `a` in k actions of a kind (an ease by default),
// so `a` has k actions above it; deep(k) is a move under k - 1 eases, k
// actions deep.
TEST_F(ActionNestingTest, APartTakesDeeperPartsWhileEveryChainThroughItFits) {
    const std::string helpers =
        "local kinds = {\n"
        "  ease = function(a) return cc.EaseIn:create(a, 1) end,\n"
        "  sequence = function(a) return cc.Sequence:create(nothing(), a) end,\n"
        "  spawn = function(a) return cc.Spawn:create(a, nothing()) end,\n"
        "  repeated = function(a) return cc.Repeat:create(a, 1) end,\n"
        "}\n"
        "local function above(k, a, kind)\n"
        "  local top = a\n"
        "  for i = 1, k do top = kinds[kind or 'ease'](top) end\n"
        "  return top\n"
        "end\n"
        "local function deep(k)\n"
        "  local a = move()\n"
        "  for i = 2, k do a = cc.EaseIn:create(a, 1) end\n"
        "  return a\n"
        "end\n";
    const std::vector<bindings_test::LuaCase> cases = {
        // Shallow swaps, three levels in all, are taken and run.
        {"local r = cc.RepeatForever:create(move())\n"
         "local s = cc.Speed:create(r, 1)\n"
         "local e = err(r.setInnerAction, r, cc.Sequence:create(move(), move()))\n"
         "return e, tolua.type(r:getInnerAction()), walk(s)",
         "no error, cc.Sequence, 10.5"},
        {"local r = cc.Repeat:create(move(), 2)\n"
         "local q = cc.Sequence:create(r, nothing())\n"
         "local e = err(r.setInnerAction, r, cc.Sequence:create(move(), move()))\n"
         "return e, tolua.type(r:getInnerAction()), walk(q)",
         "no error, cc.Sequence, 4"},
        {"local r = cc.Repeat:create(move(), 1)\n"
         "local sp = cc.Spawn:create(r, nothing())\n"
         "local e = err(r.setInnerAction, r, cc.EaseIn:create(cc.Sequence:create(move(), move()), 1))\n"
         "return e, tolua.type(r:getInnerAction()), walk(sp)",
         "no error, cc.EaseIn, 2"},
        {"local r = cc.RepeatForever:create(move())\n"
         "local s = cc.Speed:create(r, 1)\n"
         "local e = err(r.setInnerAction, r, cc.EaseIn:create(cc.Sequence:create(move(), move()), 1))\n"
         "return e, walk(s)",
         "no error, 10.5"},
        {"local r = cc.Repeat:create(move(), 1)\n"
         "local ease = cc.EaseIn:create(r, 1)\n"
         "local e = err(r.setInnerAction, r, cc.Spawn:create(cc.EaseIn:create(move(), 1), nothing()))\n"
         "return e, tolua.type(r:getInnerAction()), walk(ease)",
         "no error, cc.Spawn, 1"},
        // The initialisers of a part take deeper parts the same way.
        {"local s = cc.Sequence:create(move(), move())\n"
         "local h = cc.Speed:create(s, 1)\n"
         "local e = err(s.initWithTwoActions, s, cc.EaseIn:create(cc.EaseIn:create(move(), 1), 1), move())\n"
         "return e, walk(h)",
         "no error, 2"},
        {"local sp = cc.Spawn:create(move(), nothing())\n"
         "local h = cc.Sequence:create(sp, nothing())\n"
         "local e = err(sp.initWithTwoActions, sp, cc.Sequence:create(move(), move()), nothing())\n"
         "return e, walk(h)",
         "no error, 2"},
        {"local ease = cc.EaseIn:create(move(), 1)\n"
         "local h = cc.Spawn:create(ease, nothing())\n"
         "local e = err(ease.initWithAction, ease, cc.EaseIn:create(cc.Sequence:create(move(), move()), 1), "
         "1)\n"
         "return e, walk(h)",
         "no error, 2"},
        // Up to 1000 in all and no further, under each kind of holder; a
        // refused part keeps its inner action, which runs.
        {"local r = cc.Repeat:create(move(), 1)\n"
         "local top = above(997, r)\n"
         "local taken = err(r.setInnerAction, r, deep(2))\n"
         "local old = r:getInnerAction()\n"
         "local refused = err(r.setInnerAction, r, deep(3))\n"
         "return taken, refused, rawequal(r:getInnerAction(), old), walk(top)",
         "no error, deeper parts for an action that is a part of another in function "
         "'lua_veng_Repeat_setInnerAction', true, 1"},
        {"local r = cc.RepeatForever:create(move())\n"
         "local top = cc.Speed:create(above(996, r, 'sequence'), 1)\n"
         "local taken = err(r.setInnerAction, r, deep(2))\n"
         "local old = r:getInnerAction()\n"
         "local refused = err(r.setInnerAction, r, deep(3))\n"
         "return taken, refused, rawequal(r:getInnerAction(), old), walk(top)",
         "no error, deeper parts for an action that is a part of another in function "
         "'lua_veng_RepeatForever_setInnerAction', true, 0"},
        {"local r = cc.Repeat:create(move(), 1)\n"
         "local top = above(997, r, 'spawn')\n"
         "local taken = err(r.setInnerAction, r, deep(2))\n"
         "local old = r:getInnerAction()\n"
         "local refused = err(r.setInnerAction, r, cc.Sequence:create(nothing(), deep(2)))\n"
         "return taken, refused, rawequal(r:getInnerAction(), old), walk(top)",
         "no error, deeper parts for an action that is a part of another in function "
         "'lua_veng_Repeat_setInnerAction', true, 1"},
        {"local s = cc.Sequence:create(move(), nothing())\n"
         "local top = above(997, s, 'repeated')\n"
         "local taken = err(s.initWithTwoActions, s, deep(2), nothing())\n"
         "local refused = err(s.initWithTwoActions, s, deep(3), nothing())\n"
         "return taken, refused, s:getDuration(), walk(top)",
         "no error, deeper parts for an action that is a part of another in function "
         "'lua_veng_Sequence_initWithTwoActions', 1, 1"},
        {"local ease = cc.EaseIn:create(move(), 1)\n"
         "local top = above(997, ease)\n"
         "local taken = err(ease.initWithAction, ease, deep(2), 1)\n"
         "local refused = err(ease.initWithAction, ease, deep(3), 1)\n"
         "return taken, refused, walk(top)",
         "no error, deeper parts for an action that is a part of another in function "
         "'lua_veng_EaseRateAction_initWithAction', 1"},
        // Every chain counts: a part held twice, shallow in one holder and
        // deep in another, takes what fits the deeper one.
        {"local r = cc.Repeat:create(move(), 1)\n"
         "local shallow, top = cc.Sequence:create(r, nothing()), above(996, cc.Spawn:create(nothing(), r))\n"
         "local refused = err(r.setInnerAction, r, deep(3))\n"
         "local taken = err(r.setInnerAction, r, deep(2))\n"
         "return refused, taken, walk(shallow), walk(top)",
         "deeper parts for an action that is a part of another in function 'lua_veng_Repeat_setInnerAction', "
         "no error, 1, 1"},
        // What holds the part is as deep as the part makes it: deeper, the
        // top takes no more around it; shallower again, it does.
        {"local r = cc.Repeat:create(move(), 1)\n"
         "local top = above(997, r)\n"
         "r:setInnerAction(deep(2))\n"
         "local full = err(cc.EaseIn.create, cc.EaseIn, top, 1)\n"
         "r:setInnerAction(move())\n"
         "local wrapped = cc.EaseIn:create(top, 1)\n"
         "return full, tolua.type(wrapped), err(r.setInnerAction, r, deep(2)), walk(wrapped)",
         "parts that would nest actions deeper than 1000 in function 'lua_veng_EaseIn_create', cc.EaseIn, "
         "deeper parts for an action that is a part of another in function 'lua_veng_Repeat_setInnerAction', "
         "1"},
        // A part never comes to hold what holds it, however shallow.
        {"local r = cc.Repeat:create(move(), 1)\n"
         "local mid = cc.Sequence:create(r, nothing())\n"
         "local top = cc.Speed:create(cc.EaseIn:create(mid, 1), 1)\n"
         "return err(r.setInnerAction, r, mid), err(r.setInnerAction, r, top:getInnerAction()), walk(top)",
         "deeper parts for an action that is a part of another in function 'lua_veng_Repeat_setInnerAction', "
         "deeper parts for an action that is a part of another in function 'lua_veng_Repeat_setInnerAction', "
         "1"},
    };
    for (const bindings_test::LuaCase& c : cases)
        EXPECT_EQ(c.expected, run(helpers + c.code)) << "for: " << c.code;
}

}  // namespace

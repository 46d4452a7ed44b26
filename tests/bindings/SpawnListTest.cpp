// A Spawn made from a list holds the list as it is, as a Sequence does: it
// is one level above its deepest action however long the list, so a list
// of thousands runs, copies, reverses and goes into wrappers like a short
// one, while actions that really nest past the bound are still refused.
#include <gtest/gtest.h>

#include "tests/bindings/LuaCallTable.h"

namespace {

// list(k) is k actions: instant calls that count their runs (odd places),
// moves by 1 over a second, each of a node of its own (even places) and,
// last, a delay of two seconds, so a spawn of them lasts 2. run(a) runs `a`
// on a fresh node through the action manager for a second and a half, then
// to its end, and answers each time how many calls ran and how far the
// nodes moved in all. report(make) makes a spawn and answers its class and
// duration and the runs of it, its copy, its reverse and a copy in each
// wrapper.
const char* kSpawnListPrelude =
    "local calls, nodes = 0, {}\n"
    "local function list(k)\n"
    "  local actions = {}\n"
    "  for i = 1, k do\n"
    "    if i == k then actions[i] = cc.DelayTime:create(2)\n"
    "    elseif i % 2 == 1 then actions[i] = cc.CallFunc:create(function() calls = calls + 1 end)\n"
    "    else\n"
    "      local n = cc.Node:create() nodes[#nodes + 1] = n\n"
    "      actions[i] = cc.TargetedAction:create(n, cc.MoveBy:create(1, {x = 1, y = 0}))\n"
    "    end\n"
    "  end\n"
    "  return actions\n"
    "end\n"
    "local function moved()\n"
    "  local x = 0\n"
    "  for _, n in ipairs(nodes) do x = x + n:getPositionX() end\n"
    "  return x\n"
    "end\n"
    "local manager = cc.Director:getInstance():getActionManager()\n"
    "local function run(a)\n"
    "  calls = 0\n"
    "  local from, n = moved(), cc.Node:create()\n"
    "  manager:addAction(a, n, false)\n"
    "  manager:update(0) manager:update(0.5) manager:update(1)\n"
    "  local midway = calls .. ' ' .. moved() - from\n"
    "  manager:update(10)\n"
    "  local ended = calls .. ' ' .. moved() - from\n"
    "  manager:removeAllActionsFromTarget(n)\n"
    "  return midway .. ' / ' .. ended\n"
    "end\n"
    "local function report(make)\n"
    "  local s = make()\n"
    "  local wrapped = {\n"
    "    'forever ' .. run(cc.RepeatForever:create(s:clone())),\n"
    "    'speed ' .. run(cc.Speed:create(s:clone(), 2)),\n"
    "    'ease ' .. run(cc.EaseIn:create(s:clone(), 1)),\n"
    "    'sequence ' .. run(cc.Sequence:create(s:clone(), s:clone())),\n"
    "  }\n"
    "  return tolua.type(s) .. ' ' .. s:getDuration() .. '; run ' .. run(s)\n"
    "    .. '; clone ' .. run(s:clone()) .. '; reverse ' .. run(s:reverse())\n"
    "    .. '; ' .. table.concat(wrapped, '; ')\n"
    "end\n";

class SpawnListTest : public bindings_test::LuaCallTest {
protected:
    SpawnListTest() : LuaCallTest(kSpawnListPrelude) {}
};

// Each row makes the spawn from a table, and from the same actions given
// as arguments. A run counts every call once, and leaves every move at its
// end once its second is over while the spawn runs on; the reverse undoes
// them where the spawn ends, as they began where it starts: the moves back
// over its last second, the calls at its end; a RepeatForever starts a run every two seconds of the 11.5 it
// is stepped, six in all; Speed 2 is over after a second and a half of frames; a Sequence runs two copies.
TEST_F(SpawnListTest, ASpawnOfAnyListRunsEachActionOnceWhereverItIsPut) {
    struct Row {
        int length;
        const char* expected;
    };
    const Row rows[] = {
        {1,
         "cc.Spawn 2; run 0 0 / 0 0; clone 0 0 / 0 0; reverse 0 0 / 0 0; forever 0 0 / 0 0; "
         "speed 0 0 / 0 0; ease 0 0 / 0 0; sequence 0 0 / 0 0"},
        {2,
         "cc.Spawn 2; run 1 0 / 1 0; clone 1 0 / 1 0; reverse 0 0 / 1 0; forever 1 0 / 6 0; "
         "speed 1 0 / 1 0; ease 1 0 / 1 0; sequence 1 0 / 2 0"},
        {3,
         "cc.Spawn 2; run 1 1 / 1 1; clone 1 1 / 1 1; reverse 0 -0.5 / 1 -1; forever 1 1 / 6 6; "
         "speed 1 1 / 1 1; ease 1 1 / 1 1; sequence 1 1 / 2 2"},
        {1000,
         "cc.Spawn 2; run 500 499 / 500 499; clone 500 499 / 500 499; reverse 0 -249.5 / 500 -499; "
         "forever 500 499 / 3000 2994; speed 500 499 / 500 499; ease 500 499 / 500 499; "
         "sequence 500 499 / 1000 998"},
        {1500,
         "cc.Spawn 2; run 750 749 / 750 749; clone 750 749 / 750 749; reverse 0 -374.5 / 750 -749; "
         "forever 750 749 / 4500 4494; speed 750 749 / 750 749; ease 750 749 / 750 749; "
         "sequence 750 749 / 1500 1498"},
        {5000,
         "cc.Spawn 2; run 2500 2499 / 2500 2499; clone 2500 2499 / 2500 2499; "
         "reverse 0 -1249.5 / 2500 -2499; forever 2500 2499 / 15000 14994; speed 2500 2499 / 2500 2499; "
         "ease 2500 2499 / 2500 2499; sequence 2500 2499 / 5000 4998"},
    };
    for (const Row& row : rows) {
        const std::string k = std::to_string(row.length);
        EXPECT_EQ(row.expected, run("return report(function() return cc.Spawn:create(list(" + k + ")) end)"))
            << "a table of " << k;
        EXPECT_EQ(row.expected,
                  run("return report(function() return cc.Spawn:create(unpack(list(" + k + "))) end)"))
            << k << " arguments";
    }
}

// A spawn counts one level above its deepest action, whatever the length
// of its list: thousands of actions with one 999 deep make the deepest
// action allowed, which runs and which nothing may wrap, and one 1000 deep
// is refused, by the list and by the two-action initialiser.
TEST_F(SpawnListTest, ASpawnIsOneLevelAboveItsDeepestActionAndNoMore) {
    expectTable({
        {"local actions = list(5000)\n"
         "local deep = cc.MoveBy:create(1, {x = 1, y = 0})\n"
         "for i = 2, 998 do deep = cc.EaseIn:create(deep, 1) end\n"
         "actions[2] = cc.TargetedAction:create(nodes[1], deep)\n"
         "local s, fromArguments = cc.Spawn:create(actions), cc.Spawn:create(unpack(actions))\n"
         "return tolua.type(s), tolua.type(fromArguments), run(s),\n"
         "  err(cc.RepeatForever.create, cc.RepeatForever, s),\n"
         "  err(cc.Sequence.create, cc.Sequence, s, cc.DelayTime:create(1))",
         "cc.Spawn, cc.Spawn, 2500 2499 / 2500 2499, "
         "parts that would nest actions deeper than 1000 in function 'lua_veng_RepeatForever_create', "
         "parts that would nest actions deeper than 1000 in function 'lua_veng_Sequence_create'"},
        {"local actions = list(5000)\n"
         "local deep = cc.MoveBy:create(1, {x = 1, y = 0})\n"
         "for i = 2, 1000 do deep = cc.EaseIn:create(deep, 1) end\n"
         "actions[4999] = deep\n"
         "local two = cc.Spawn:new()\n"
         "return err(cc.Spawn.create, cc.Spawn, actions), err(cc.Spawn.create, cc.Spawn, unpack(actions)),\n"
         "  err(two.initWithTwoActions, two, cc.DelayTime:create(1), deep), two:getDuration()",
         "parts that would nest actions deeper than 1000 in function 'lua_veng_Spawn_create', "
         "parts that would nest actions deeper than 1000 in function 'lua_veng_Spawn_create', "
         "parts that would nest actions deeper than 1000 in function 'lua_veng_Spawn_initWithTwoActions', 0"},
    });
}

}  // namespace

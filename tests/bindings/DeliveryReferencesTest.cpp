// What a handler reads of reference counts. A call's hold is no reference:
// it changes no count. The deliveries hold what they touch after a handler
// by references, one for each that holds an object while it runs, and those
// a handler reads. Each case reads the counts of its objects inside a
// handler and outside it, with the same owners as when the handler ran, and
// answers how many more each read inside.
#include <gtest/gtest.h>

#include <string>

#include "bindings/lua_module_entries.h"
#include "tests/bindings/StagedLuaCallTest.h"
#include "tests/support/Frames.h"

namespace {

// read(...): the counts of the objects given, in order. more(inside,
// outside): how many more each read inside, joined by spaces. watch(n, name,
// list): n's handler keeps the counts of the objects of `list` as each of
// its events comes, in inside['<name> <event>']. make(kind, f): a listener
// of a kind whose handler calls f (a touch listener claims its touch), for
// the events of fireEvent(kind).
const char* kDeliveryReferencesPrelude =
    "local director = cc.Director:getInstance()\n"
    "local d = director:getEventDispatcher()\n"
    "local scene = director:getRunningScene()\n"
    "local sch, am = director:getScheduler(), director:getActionManager()\n"
    "local function read(...)\n"
    "  local counts = {}\n"
    "  for i, o in ipairs({...}) do counts[i] = o:getReferenceCount() end\n"
    "  return counts\n"
    "end\n"
    "local function more(inside, outside)\n"
    "  local differences = {}\n"
    "  for i = 1, #outside do differences[i] = inside[i] - outside[i] end\n"
    "  return table.concat(differences, ' ')\n"
    "end\n"
    "inside = {}\n"
    "local function watch(n, name, list)\n"
    "  n:registerScriptHandler(function(e) inside[name .. ' ' .. e] = read(unpack(list)) end)\n"
    "end\n"
    "local function make(kind, f)\n"
    "  if kind == 'custom' then return cc.EventListenerCustom:create('e', f) end\n"
    "  if kind == 'acceleration' then return cc.EventListenerAcceleration:create(f) end\n"
    "  local l\n"
    "  if kind == 'touch' then\n"
    "    l = cc.EventListenerTouchOneByOne:create()\n"
    "    l:registerScriptHandler(function() f() return true end, 40)\n"
    "  elseif kind == 'touches' then\n"
    "    l = cc.EventListenerTouchAllAtOnce:create() l:registerScriptHandler(f, 44)\n"
    "  elseif kind == 'mouse' then\n"
    "    l = cc.EventListenerMouse:create() l:registerScriptHandler(f, 48)\n"
    "  elseif kind == 'key' then\n"
    "    l = cc.EventListenerKeyboard:create() l:registerScriptHandler(f, 38)\n"
    "  else\n"
    "    l = cc.EventListenerFocus:create() l:registerScriptHandler(f)\n"
    "  end\n"
    "  return l\n"
    "end\n" BINDINGS_TEST_FIRE_EVENT;

class DeliveryReferencesTest : public bindings_test::StagedLuaCallTest {
protected:
    DeliveryReferencesTest() : StagedLuaCallTest(kDeliveryReferencesPrelude, "delivery references") {}

    void SetUp() override {
        StagedLuaCallTest::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        // The controls come with the extension module.
        ASSERT_EQ(1, lua_veng_extension_open(L));
        test_support::installStepFrames(L);
    }
};

// A listener's call: its node, itself and the other listener of its pass,
// and the dispatcher read one more each, the scene above its node none,
// whatever the kind.
TEST_F(DeliveryReferencesTest, AListenersHandlerReadsItsNodeTheListenersOfItsPassAndTheDispatcher) {
    for (const char* kind : {"custom", "touch", "touches", "mouse", "key", "acceleration", "focus"}) {
        EXPECT_EQ("1 1 1 1 0", run(std::string("local K = '") + kind +
                                   "'\n"
                                   "local n = cc.Node:create() scene:addChild(n) drain()\n"
                                   "local got, l, l2\n"
                                   "l = make(K, function() got = got or read(n, l, l2, d, scene) end)\n"
                                   "l2 = make(K, function() end)\n"
                                   "d:addEventListenerWithSceneGraphPriority(l, n)\n"
                                   "d:addEventListenerWithFixedPriority(l2, 1)\n"
                                   "local outside = read(n, l, l2, d, scene)\n"
                                   "fireEvent(K) d:removeEventListener(l) d:removeEventListener(l2)\n"
                                   "n:removeFromParent()\n"
                                   "return more(got, outside)"))
            << kind;
    }
}

TEST_F(DeliveryReferencesTest, AnEventsDispatchHoldsTheEventItsTouchesAndTheListenersOfItsPasses) {
    expectTable({
        // The dispatcher and the event, once for each dispatch under way;
        // the call that dispatches holds them too, which no count shows.
        {"local e, e2 = cc.EventCustom:new('e'), cc.EventCustom:new('e2')\n"
         "local got, got2\n"
         "local l = cc.EventListenerCustom:create('e', function()\n"
         "  got = read(d, e, e2) d:dispatchEvent(e2) end)\n"
         "local l2 = cc.EventListenerCustom:create('e2', function() got2 = read(d, e, e2) end)\n"
         "d:addEventListenerWithFixedPriority(l, 1) d:addEventListenerWithFixedPriority(l2, 1)\n"
         "local outside = read(d, e, e2)\n"
         "d:dispatchEvent(e) d:removeEventListener(l) d:removeEventListener(l2)\n"
         "return more(got, outside), more(got2, outside)",
         "1 1 0, 2 1 1"},
        // The listeners of a pass, from its start to the dispatch's end: a
        // touch's all-at-once handlers read the one-by-one listeners of the
        // pass before theirs, and not the other way round.
        {"local got, got2, one, all\n"
         "one = make('touch', function() got = got or read(one, all) end)\n"
         "all = make('touches', function() got2 = got2 or read(one, all) end)\n"
         "d:addEventListenerWithFixedPriority(one, 1) d:addEventListenerWithFixedPriority(all, 1)\n"
         "local outside = read(one, all)\n"
         "fireEvent('touch') d:removeEventListener(one) d:removeEventListener(all)\n"
         "return more(got, outside), more(got2, outside)",
         "1 0, 1 1"},
        // A touch of the view: held by the view's dispatch of it and by the
        // event's dispatch, as it begins and as it ends. Read outside with
        // the owners it had inside: the view's until it ends, the pool's
        // until the frame's end, the script's.
        {"local t, began, ended\n"
         "local l = cc.EventListenerTouchAllAtOnce:create()\n"
         "l:registerScriptHandler(function(touches)\n"
         "  t = touches[1] t:retain() began = read(t) end, 44)\n"
         "l:registerScriptHandler(function(touches) ended = read(t) end, 46)\n"
         "d:addEventListenerWithFixedPriority(l, 1)\n"
         "raise('press') local pressed = read(t) raise('release') local released = read(t)\n"
         "d:removeEventListener(l) t:release()\n"
         "return more(began, pressed), more(ended, released)",
         "2, 2"},
    });
}

TEST_F(DeliveryReferencesTest, ActionStepsAndScheduledFunctionsHoldWhatTheyStep) {
    expectTable({
        // A frame holds the director's scheduler and action manager; the
        // manager's update holds itself, and its step the action it runs
        // and that action's target.
        {"local n = cc.Node:create() scene:addChild(n) local got, c\n"
         "c = cc.CallFunc:create(function() got = read(n, c, am, sch) end)\n"
         "n:runAction(c) drain()\n"
         "local outside = read(n, c, am, sch) stepFrames(1) n:removeFromParent()\n"
         "return more(got, outside)",
         "1 1 2 1"},
        // A CallFunc that is a part: the step holds the action it runs,
        // which holds its parts by holds.
        {"local n = cc.Node:create() scene:addChild(n) local got, c, s\n"
         "c = cc.CallFunc:create(function() got = read(n, c, s) end)\n"
         "s = cc.Sequence:create(c, cc.DelayTime:create(1))\n"
         "n:runAction(s) drain()\n"
         "local outside = read(n, c, s) stepFrames(1) n:removeFromParent()\n"
         "return more(got, outside)",
         "1 0 1"},
        // A script's own manager, updated by the script outside any frame.
        {"local n = cc.Node:create() n:retain() local m = cc.ActionManager:new() m:retain() local got, c\n"
         "c = cc.CallFunc:create(function() got = read(n, c, m) end)\n"
         "m:addAction(c, n, false) drain()\n"
         "local outside = read(n, c, m) m:update(0) m:release() n:release()\n"
         "return more(got, outside)",
         "1 1 1"},
        // Stepped by the script itself: only the call holds, which no count
        // shows.
        {"local n = cc.Node:create() n:retain() local got, c, s\n"
         "c = cc.CallFunc:create(function() got = read(n, c, s) end)\n"
         "s = cc.Sequence:create(c, cc.DelayTime:create(1)) s:retain() s:startWithTarget(n) drain()\n"
         "local outside = read(n, c, s) s:step(0) s:release() n:release()\n"
         "return more(got, outside)",
         "0 0 0"},
        // A scheduled function: the frame and the scheduler's update hold
        // the scheduler.
        {"local got, id\n"
         "id = sch:scheduleScriptFunc(function() got = got or read(sch, am) end, 0, false)\n"
         "local outside = read(sch, am) stepFrames(2) sch:unscheduleScriptEntry(id)\n"
         "return more(got, outside)",
         "2 1"},
        // A node's scheduled update: the scheduler holds not the node.
        {"local n = cc.Node:create() scene:addChild(n) drain() local got\n"
         "n:scheduleUpdateWithPriorityLua(function() got = got or read(n, sch) end, 0)\n"
         "local outside = read(n, sch) stepFrames(2) n:unscheduleUpdate() n:removeFromParent()\n"
         "return more(got, outside)",
         "0 2"},
    });
}

// Nodes p and q in the running scene, and a with its child b, whose
// handlers keep the counts of all four.
const char* const kNodeTree =
    "local p, q, a, b = cc.Node:create(), cc.Node:create(), cc.Node:create(), cc.Node:create()\n"
    "scene:addChild(p) scene:addChild(q) a:addChild(b)\n"
    "watch(a, 'a', {a, b, p, q}) watch(b, 'b', {a, b, p, q})\n"
    "local function heard(key, outside) return more(inside[key], outside) end\n";

TEST_F(DeliveryReferencesTest, NodeHandlersReadTheAdditionRemovalMoveAndWalkUnderWay) {
    const bindings_test::LuaCase cases[] = {
        // Entering with its addition to a running parent (read outside once
        // a is p's child): the addition holds the child and the parent, the
        // walk over a's children b.
        {"p:addChild(a) local outside = read(a, b, p, q)\n"
         "return heard('a enter', outside), heard('b enter', outside), "
         "heard('a enterTransitionFinish', outside), heard('b enterTransitionFinish', outside)",
         "1 0 1 0, 1 1 1 0, 1 0 1 0, 1 1 1 0"},
        // Leaving with its removal: the removal holds the child and the
        // parent, the child's leaving the stage the child once more.
        {"p:addChild(a) drain() local outside = read(a, b, p, q) p:removeChild(a, false)\n"
         "return heard('a exitTransitionStart', outside), heard('a exit', outside), "
         "heard('b exit', outside)",
         "2 0 1 0, 2 0 1 0, 2 1 1 0"},
        {"p:addChild(a) drain() local outside = read(a, b, p, q) p:removeChild(a, true)\n"
         "return heard('a exit', outside), heard('a cleanup', outside), heard('b cleanup', outside)",
         "2 0 1 0, 2 0 1 0, 2 1 1 0"},
        {"p:addChild(a) drain() local outside = read(a, b, p, q) a:removeFromParent()\n"
         "return heard('a exit', outside), heard('b exit', outside)",
         "2 0 1 0, 2 1 1 0"},
        // The removal of all children: the parent once more, and the walk
        // over them each child.
        {"p:addChild(a) drain() local outside = read(a, b, p, q) p:removeAllChildren()\n"
         "return heard('a exit', outside), heard('b exit', outside)",
         "3 0 2 0, 3 1 2 0"},
        // A running node moved to another parent: the move holds the node
        // and its former parent, its leaving the node once more.
        {"p:addChild(a) drain() local outside = read(a, b, p, q) a:setParent(q)\n"
         "return heard('a exit', outside), heard('a cleanup', outside)",
         "2 0 1 0, 2 0 1 0"},
        // A cleanup that the script calls: the call holds the node, the
        // walk over its children each child.
        {"p:addChild(a) a:retain() a:removeFromParent(false) drain()\n"
         "local outside = read(a, b, p, q) a:cleanup() a:release()\n"
         "return heard('a cleanup', outside), heard('b cleanup', outside)",
         "0 0 0 0, 0 1 0 0"},
        // A walk that the script asks for.
        {"p:addChild(a) a:setName('a') drain() local got\n"
         "local outside = read(a, b, p, q) p:enumerateChildren('a', function() got = read(a, b, p, q) end)\n"
         "return more(got, outside)",
         "1 0 0 0"},
    };
    for (const bindings_test::LuaCase& c : cases)
        EXPECT_EQ(c.expected, run(std::string(kNodeTree) + c.code)) << "for: " << c.code;
}

// The switch to another scene holds the scene leaving and the one entering
// (the latter with the reference the director kept for it as the next
// scene, so it reads no more while the other leaves); the director's taking
// the one leaving off the stage holds it once more, and its own leaving once
// more again.
TEST_F(DeliveryReferencesTest, SceneHandlersReadTheSwitchUnderWay) {
    EXPECT_EQ("3 0, 2 0, 1 1, 1 1",
              run("local s1, s2 = scene, cc.Scene:create() s1:retain()\n"
                  "watch(s1, 's1', {s1, s2}) watch(s2, 's2', {s1, s2})\n"
                  "director:replaceScene(s2) drain() local leaving = read(s1, s2)\n"
                  "stepFrames(1) local entered = read(s1, s2)\n"
                  "s2:unregisterScriptHandler() s1:release()\n"
                  "return more(inside['s1 exit'], leaving), more(inside['s1 cleanup'], leaving), "
                  "more(inside['s2 enter'], entered), more(inside['s2 enterTransitionFinish'], entered)"));
}

TEST_F(DeliveryReferencesTest, AMenuItemsTapAndAControlsEventsHoldTheirObject) {
    expectTable({
        {"local m = cc.Menu:create() scene:addChild(m) local item = cc.MenuItem:new() m:addChild(item)\n"
         "drain() local got\n"
         "item:registerScriptTapHandler(function() got = read(item, m) end)\n"
         "local outside = read(item, m) item:activate() m:removeFromParent()\n"
         "return more(got, outside)",
         "1 0"},
        {"local c = cc.Control:create() scene:addChild(c) drain() local got\n"
         "c:registerControlEventHandler(function() got = read(c) end, 32)\n"
         "local outside = read(c) c:sendActionsForControlEvents(32) c:removeFromParent()\n"
         "return more(got, outside)",
         "1"},
    });
}

}  // namespace

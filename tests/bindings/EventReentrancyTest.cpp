// What a listener's Lua handler may do to the dispatch it runs in: remove,
// add, pause and reprioritise listeners, free their nodes, dispatch again,
// release the dispatcher. Each case is a snippet that makes listeners of
// one kind, raises events and answers who heard each, in order; every kind
// of listener the dispatcher calls is tried.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/bindings/StagedLuaCallTest.h"

namespace {

// note(text) logs what a handler heard; heard() answers the log. fire(kind)
// raises one event of a kind through the director's dispatcher ("touch" and
// "touches" a press and release of the left button); `depth` counts the
// fire calls running. listen(kind, name, at, body) makes a listener whose
// handler notes its name and depth, then runs body(entry, event); it sits
// at the fixed priority `at`, or on a node of its own in the running scene
// when `at` is nil. rehandle(entry, body) gives a listener a new handler.
const char* kReentrancyPrelude =
    "local d = cc.Director:getInstance():getEventDispatcher()\n"
    "local scene = cc.Director:getInstance():getRunningScene()\n"
    "added = added or {}\n"
    "log = log or {}\n"
    "depth = depth or 0\n"
    "local function note(text) log[#log + 1] = text end\n"
    "local function heard() return table.concat(log, ' ') end\n" BINDINGS_TEST_FIRE_EVENT
    "local function fire(kind)\n"
    "  depth = depth + 1\n"
    "  fireEvent(kind)\n"
    "  depth = depth - 1\n"
    "end\n"
    "local kinds = {touch = 40, touches = 44, mouse = 48, key = 38}\n"
    "local function handle(kind, l, called)\n"
    "  if kind == 'touch' then\n"
    "    l:registerScriptHandler(function(_, ev) called(ev) return true end, 40)\n"
    "  elseif kind == 'touches' or kind == 'key' then\n"
    "    l:registerScriptHandler(function(_, ev) called(ev) end, kinds[kind])\n"
    "  elseif kind == 'mouse' then l:registerScriptHandler(called, 48)\n"
    "  elseif kind == 'focus' then l:registerScriptHandler(function() called(nil) end)\n"
    "  end\n"
    "end\n"
    "local function make(kind, called)\n"
    "  if kind == 'custom' then return cc.EventListenerCustom:create('e', called) end\n"
    "  if kind == 'acceleration' then return cc.EventListenerAcceleration:create(called) end\n"
    "  local l = ({touch = cc.EventListenerTouchOneByOne, touches = cc.EventListenerTouchAllAtOnce,\n"
    "              mouse = cc.EventListenerMouse, key = cc.EventListenerKeyboard,\n"
    "              focus = cc.EventListenerFocus})[kind]:create()\n"
    "  handle(kind, l, called)\n"
    "  return l\n"
    "end\n"
    "local function caller(entry, body)\n"
    "  return function(ev)\n"
    "    note(entry.name .. depth)\n"
    "    if body then body(entry, ev) end\n"
    "  end\n"
    "end\n"
    "local function listen(kind, name, at, body)\n"
    "  local entry = {name = name, kind = kind}\n"
    "  entry.listener = make(kind, caller(entry, body))\n"
    "  if at then\n"
    "    d:addEventListenerWithFixedPriority(entry.listener, at)\n"
    "  else\n"
    "    entry.node = cc.Node:create()\n"
    "    scene:addChild(entry.node)\n"
    "    d:addEventListenerWithSceneGraphPriority(entry.listener, entry.node)\n"
    "  end\n"
    "  added[#added + 1] = entry.listener\n"
    "  return entry\n"
    "end\n"
    "local function rehandle(entry, body)\n"
    "  handle(entry.kind, entry.listener, caller(entry, body))\n"
    "end\n";

class EventReentrancyTest : public bindings_test::StagedLuaCallTest {
protected:
    EventReentrancyTest() : StagedLuaCallTest(kReentrancyPrelude, "reentrancy") {}

    void TearDown() override {
        run("for _, l in ipairs(added) do d:removeEventListener(l) end added = {}");
        StagedLuaCallTest::TearDown();
    }

    // Runs `code` after a fresh log, with `kind` as the local K.
    std::string heard(const char* kind, const std::string& code) {
        return run(std::string("log = {} local K = '") + kind + "'\n" + code + "\nreturn heard()");
    }
};

const char* const kAllKinds[] = {"custom", "touch", "touches", "mouse", "key", "acceleration", "focus"};

struct KindCase {
    const char* what;
    const char* code;
    const char* expected;
    std::vector<std::string> skipped;  // kinds the case does not apply to
};

bool skips(const KindCase& c, const std::string& kind) {
    for (const std::string& s : c.skipped)
        if (s == kind) return true;
    return false;
}

TEST_F(EventReentrancyTest, AHandlerChangingItsDispatchLeavesEachListenerCalledOnceInOrder) {
    const KindCase cases[] = {
        {"removes itself and the next listener",
         "local a, b\n"
         "a = listen(K, 'a', 1, function() d:removeEventListener(a.listener) "
         "d:removeEventListener(b.listener) end)\n"
         "b = listen(K, 'b', 2) listen(K, 'c', 3)\n"
         "fire(K) fire(K)",
         "a1 c1 c1",
         {}},
        {"removes every listener",
         "listen(K, 'a', 1, function() d:removeAllEventListeners() end) listen(K, 'b', 2)\n"
         "fire(K) fire(K)",
         "a1",
         {}},
        {"adds a listener, which hears from the next event on",
         "local added = false\n"
         "listen(K, 'a', 1, function() if not added then added = true listen(K, 'n', -1) end end)\n"
         "listen(K, 'b', 2)\n"
         "fire(K) fire(K)",
         "a1 b1 n1 a1 b1",
         {}},
        {"moves the next listener ahead of itself",
         "local b\n"
         "listen(K, 'a', 1, function() d:setPriority(b.listener, -5) end) b = listen(K, 'b', 2)\n"
         "fire(K) fire(K)",
         "a1 b1 b1 a1",
         {}},
        {"removes the next listener and adds it back",
         "local b\n"
         "listen(K, 'a', 1, function()\n"
         "  d:removeEventListener(b.listener) d:addEventListenerWithFixedPriority(b.listener, 2)\n"
         "end)\n"
         "b = listen(K, 'b', 2)\n"
         "fire(K) fire(K)",
         "a1 b1 a1 b1",
         {}},
        {"removes itself and adds itself back",
         "local a\n"
         "a = listen(K, 'a', 1, function()\n"
         "  d:removeEventListener(a.listener) d:addEventListenerWithFixedPriority(a.listener, 3)\n"
         "end)\n"
         "listen(K, 'b', 2)\n"
         "fire(K) fire(K)",
         "a1 b1 b1 a1",
         {}},
        {"raises an event of its kind once more",
         "local again = true\n"
         "listen(K, 'a', 1, function() if again then again = false fire(K) end end) listen(K, 'b', 2)\n"
         "fire(K)",
         "a1 a2 b2 b1",
         // A second press while the button is down starts no touch.
         {"touch", "touches"}},
        // In these two, b's node is added first: a's, added later, is on
        // top, and its listener is heard first.
        {"pauses the node of the next listener, which is resumed later",
         "local paused = false\n"
         "local b = listen(K, 'b')\n"
         "listen(K, 'a', nil, function()\n"
         "  if not paused then paused = true d:pauseEventListenersForTarget(b.node) end\n"
         "end)\n"
         "fire(K) d:resumeEventListenersForTarget(b.node) fire(K)",
         "a1 a1 b1",
         {}},
        {"frees the node of the next listener",
         "local b = listen(K, 'b')\n"
         "listen(K, 'a', nil, function() if b.node then b.node:removeFromParent() b.node = nil end end)\n"
         "drain()\n"
         "fire(K) fire(K)",
         "a1 a1",
         {}},
        {"frees its own node, then reads the event's current target",
         "local a\n"
         "a = listen(K, 'a', nil, function(_, ev)\n"
         "  a.node:removeFromParent()\n"
         "  note(tolua.type(ev:getCurrentTarget()))\n"
         "end)\n"
         "listen(K, 'b', 1)\n"
         "drain()\n"
         "fire(K) fire(K)",
         "a1 cc.Node b1 b1",
         // The focus handler gets the widgets, not the event.
         {"focus"}},
        {"gives itself a new handler",
         "local a\n"
         "a = listen(K, 'a', 1, function() rehandle(a, function() note('new') end) end)\n"
         "fire(K) fire(K)",
         "a1 a1 new",
         // Their handler is given when they are made.
         {"custom", "acceleration"}},
    };
    for (const KindCase& c : cases)
        for (const char* kind : kAllKinds) {
            if (skips(c, kind)) continue;
            EXPECT_EQ(c.expected, heard(kind, c.code)) << kind << ": " << c.what;
            run("for _, l in ipairs(added) do d:removeEventListener(l) end added = {}");
            bindings_test::drainPool();
        }
}

TEST_F(EventReentrancyTest, TouchClaimsAndSwallowingSurviveAHandlerChangingTheDispatch) {
    const bindings_test::LuaCase cases[] = {
        // The swallowing listener took the touch before it left.
        {"local a\n"
         "a = listen('touch', 'a', -1, function() d:removeEventListener(a.listener) end)\n"
         "a.listener:setSwallowTouches(true)\n"
         "listen('touch', 'b', 1)\n"
         "fire('touch') fire('touch')",
         "a1 b1"},
        // A listener gone before the touch ended hears no end of it.
        {"local a\n"
         "a = listen('touch', 'a', 1, function() d:removeEventListener(a.listener) end)\n"
         "a.listener:registerScriptHandler(function() note('ended') end, 42)\n"
         "fire('touch')",
         "a1"},
        // The claim stays with a listener that removed another.
        {"local b\n"
         "local a = listen('touch', 'a', 1, function() d:removeEventListener(b.listener) end)\n"
         "a.listener:registerScriptHandler(function() note('ended') end, 42)\n"
         "b = listen('touch', 'b', 2)\n"
         "fire('touch')",
         "a1 ended"},
        // One by one first: a listener there may remove those that take
        // all touches at once.
        {"local b\n"
         "listen('touch', 'a', 1, function() d:removeEventListener(b.listener) end)\n"
         "b = listen('touches', 'b', 1)\n"
         "fire('touch') fire('touch')",
         "a1 a1"},
        // A release raised while the touch begins ends it before its
        // claim: no end reaches the listener, and the next press begins.
        {"listen('touch', 'a', 1, function() raise('release') end)\n"
         "  .listener:registerScriptHandler(function() note('ended') end, 42)\n"
         "fire('touch') fire('touch')",
         "a1 a1"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected, heard("touch", c.code)) << c.code;
        run("for _, l in ipairs(added) do d:removeEventListener(l) end added = {}");
    }
}

TEST_F(EventReentrancyTest, ADispatcherReleasedByItsOwnListenerLastsTheDispatch) {
    EXPECT_EQ("a b",
              run("log = {}\n"
                  "local own = cc.EventDispatcher:new() own:retain()\n"
                  "own:addEventListenerWithFixedPriority(cc.EventListenerCustom:create('e', function()\n"
                  "  note('a') own:release()\n"
                  "end), 1)\n"
                  "own:addEventListenerWithFixedPriority(cc.EventListenerCustom:create('e', function()\n"
                  "  note('b')\n"
                  "end), 2)\n"
                  "drain()\n"
                  "own:dispatchEvent(cc.EventCustom:new('e'))\n"
                  "return heard()"));
}

TEST_F(EventReentrancyTest, AnEventDispatchedAgainByItsListenerKeepsItsCurrentTarget) {
    EXPECT_EQ("a1 a1 own b1 own b1", run("log = {}\n"
                                         "local again = true local a\n"
                                         "a = listen('custom', 'a', nil, function(_, ev)\n"
                                         "  if again then again = false d:dispatchEvent(ev) end\n"
                                         "  note(ev:getCurrentTarget() == a.node and 'own' or 'lost')\n"
                                         "end)\n"
                                         "listen('custom', 'b', 1)\n"
                                         "fire('custom')\n"
                                         "return heard()"));
}

TEST_F(EventReentrancyTest, AFocusEventHoldsItsWidgetsForTheListenersAfterOneThatDropsThem) {
    EXPECT_EQ("first ccui.Widget 5 ccui.Widget",
              run("log = {}\n"
                  "local lose, get = ccui.Widget:create(), ccui.Widget:create()\n"
                  "scene:addChild(lose) scene:addChild(get)\n"
                  "drain()\n"
                  "local first = cc.EventListenerFocus:create()\n"
                  "first:registerScriptHandler(function()\n"
                  "  lose:removeFromParent() get:removeFromParent() note('first')\n"
                  "end)\n"
                  "local second = cc.EventListenerFocus:create()\n"
                  "second:registerScriptHandler(function(a, b)\n"
                  "  a:setTag(5) note(tolua.type(a)) note(a:getTag()) note(tolua.type(b))\n"
                  "end)\n"
                  "d:addEventListenerWithFixedPriority(first, 1)\n"
                  "d:addEventListenerWithFixedPriority(second, 2)\n"
                  "d:dispatchEvent(cc.EventFocus:new(lose, get))\n"
                  "d:removeEventListener(first) d:removeEventListener(second)\n"
                  "return heard()"));
}

}  // namespace

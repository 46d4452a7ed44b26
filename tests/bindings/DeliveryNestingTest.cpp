// Handlers that raise the next event from inside their own delivery nest
// deliveries without end. Past the bound a delivery fails as a stack
// overflow, reported as any handler's error, and its event is dropped: the
// levels below it return and the client goes on, whether each level is a
// plain function, a coroutine, or raises another kind of event.
#include <gtest/gtest.h>

#include <string>

#include "script/LuaStack.h"
#include "tests/bindings/StagedLuaCallTest.h"

namespace {

// enter(next) counts a level and runs next(), the raising of the next
// event; listen(kind, body) makes a listener of that kind whose handler is
// body; fire(kind) raises an event of that kind. The errors that reach the
// scripts' message handler are kept.
const char* kNestingPrelude =
    "local d = cc.Director:getInstance():getEventDispatcher()\n"
    "added = added or {}\n"
    "level, deepest, errors = level or 0, deepest or 0, errors or {}\n"
    "__G__TRACKBACK__ = function(m) errors[#errors + 1] = tostring(m) return m end\n"
    "local function enter(next)\n"
    "  level = level + 1\n"
    "  if level > deepest then deepest = level end\n"
    "  next()\n"
    "  level = level - 1\n"
    "end\n"
    "local function fire(kind)\n"
    "  if kind == 'custom' then d:dispatchEvent(cc.EventCustom:new('n'))\n"
    "  elseif kind == 'mouse' then d:dispatchEvent(cc.EventMouse:new(1))\n"
    "  elseif kind == 'key' then d:dispatchEvent(cc.EventKeyboard:new(65, true))\n"
    "  elseif kind == 'focus' then d:dispatchEvent(cc.EventFocus:new(nil, nil))\n"
    "  else raise(kind) end\n"
    "end\n"
    "local function listen(kind, body)\n"
    "  local l\n"
    "  if kind == 'custom' then l = cc.EventListenerCustom:create('n', body)\n"
    "  elseif kind == 'acceleration' then l = cc.EventListenerAcceleration:create(body)\n"
    "  elseif kind == 'mouse' then l = cc.EventListenerMouse:create() l:registerScriptHandler(body, 48)\n"
    "  elseif kind == 'key' then l = cc.EventListenerKeyboard:create() l:registerScriptHandler(body, 38)\n"
    "  elseif kind == 'focus' then l = cc.EventListenerFocus:create() l:registerScriptHandler(body)\n"
    "  end\n"
    "  d:addEventListenerWithFixedPriority(l, 1)\n"
    "  added[#added + 1] = l\n"
    "end\n"
    "local function outcome()\n"
    "  return deepest, level, #errors, errors[1] or ''\n"
    "end\n";

class DeliveryNestingTest : public bindings_test::StagedLuaCallTest {
protected:
    DeliveryNestingTest() : StagedLuaCallTest(kNestingPrelude, "nesting") {}

    void TearDown() override {
        run("for _, l in ipairs(added) do d:removeEventListener(l) end added = {}");
        StagedLuaCallTest::TearDown();
    }
};

TEST_F(DeliveryNestingTest, DeliveriesPastTheBoundFailAsAStackOverflowAndTheClientGoesOn) {
    const char* const overflowed = "200, 0, 1, stack overflow (calls into Lua nested deeper than 200)";
    const bindings_test::LuaCase cases[] = {
        // Each handler raises the next custom event.
        {"listen('custom', function() enter(function() fire('custom') end) end)\n"
         "fire('custom')",
         overflowed},
        // Each handler is a coroutine of its own: no Lua stack fills up.
        {"listen('custom', function()\n"
         "  coroutine.wrap(function() enter(function() fire('custom') end) end)()\n"
         "end)\n"
         "fire('custom')",
         overflowed},
        // Each kind raises the next one, a coroutine every other level.
        {"local order = {'custom', 'key', 'mouse', 'acceleration', 'focus'}\n"
         "local at = 0\n"
         "local function onward()\n"
         "  at = at % #order + 1\n"
         "  local kind = order[at]\n"
         "  if at % 2 == 0 then coroutine.wrap(function() fire(kind) end)() else fire(kind) end\n"
         "end\n"
         "for _, kind in ipairs(order) do listen(kind, function() enter(onward) end) end\n"
         "onward()",
         overflowed},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.expected,
                  run(std::string("level, deepest, errors = 0, 0, {}\n") + c.code + "\nreturn outcome()"))
            << c.code;
        // Every level has returned.
        EXPECT_EQ(0, LuaStack::callDepth()) << c.code;
        // The client still runs: its frames go on and a new event is heard once.
        director->mainLoop();
        EXPECT_EQ("1", run("for _, l in ipairs(added) do d:removeEventListener(l) end added = {}\n"
                           "local heard = 0\n"
                           "listen('custom', function() heard = heard + 1 end)\n"
                           "fire('custom')\n"
                           "return heard"));
        run("for _, l in ipairs(added) do d:removeEventListener(l) end added = {}");
        bindings_test::drainPool();
    }
}

}  // namespace

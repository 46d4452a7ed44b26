// Event listeners with Lua callbacks: made, registered and cloned from Lua,
// then reached by real input through the director's dispatcher (mouse
// presses that become touches, keys, mouse events, acceleration and custom
// events).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

extern "C" {
#include "lua.h"
}

#include "engine/director/Director.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/EventListener.h"
#include "engine/platform/GLViewImpl.h"
#include "script/ScriptHandlerMgr.h"
#include "tests/bindings/LuaCallTable.h"
#include "tests/support/HeadlessStage.h"

using bindings_test::LuaCase;

namespace {

// The prelude's locals d, add and types are used straight from later run calls, so this text has
// to be compiled into the same chunk as each of them. The list added is a global instead and is
// made just once, so listeners added by one chunk can still be removed by another. In types the
// leading number is select('#', ...), which counts nil arguments too; a table prints its length
// and the class of its first element, so an array of one touch followed by its event reads "2
// table 1 cc.Touch cc.EventTouch".
const char* kLuaListenersPrelude =
    "local d = cc.Director:getInstance():getEventDispatcher()\n"
    "added = added or {}\n"
    "local function add(l, priority)\n"
    "  d:addEventListenerWithFixedPriority(l, priority or 1)\n"
    "  added[#added + 1] = l\n"
    "  return l\n"
    "end\n" BINDINGS_TEST_STORED_FUNCTIONS
    "local function types(...)\n"
    "  local out = {select('#', ...)}\n"
    "  for i = 1, select('#', ...) do\n"
    "    local v = select(i, ...)\n"
    "    out[#out + 1] = type(v) == 'userdata' and tolua.type(v) or type(v) == 'table' and "
    "'table ' .. #v .. ' ' .. tolua.type(v[1]) or tostring(v)\n"
    "  end\n"
    "  return table.concat(out, ' ')\n"
    "end\n";

// Joins a Lua state with a headless stage, so that functions registered by a chunk are called
// through the window's input handlers and not by the test itself. The Lua half must be up before
// the stage opens and must go down after the listeners are gone.
class LuaListenersTest : public bindings_test::LuaCallTest, protected test_support::HeadlessStage {
protected:
    LuaListenersTest() : LuaCallTest(kLuaListenersPrelude) {}

    void SetUp() override {
        LuaCallTest::SetUp();
        // A fatal failure in SetUp makes gtest skip the test body, so no case sends input to a
        // view that did not open.
        ASSERT_TRUE(openStage("listeners"));
    }

    void TearDown() override {
        // Removing the listeners runs a chunk and goes through the director's dispatcher, so it
        // comes before the view is detached and before the base class tears down its Lua side.
        removeListeners();
        director->setOpenGLView(nullptr);
        LuaCallTest::TearDown();
    }

    // Emptying the list as well lets a test call this between rounds: the next call then does not
    // remove the same listeners twice.
    void removeListeners() { run("for _, l in ipairs(added) do d:removeEventListener(l) end added = {}"); }

    // Each input leaves the Lua stack where it was.
    template <class Input>
    void input(Input&& deliver) {
        // The callbacks run inside deliver, and an argument or result they left behind would show
        // as a higher top here. The assertion ends this helper but not the test that called it.
        const int top = lua_gettop(L);
        deliver();
        ASSERT_EQ(top, lua_gettop(L));
    }
    void press() {
        // The press lands at x 100 while move and release both use x 120, so a tap ends 20 units
        // from where it began without any move event in between.
        input([&] { view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, true, 100, 40); });
    }
    void move() {
        input([&] { view->handleMouseMove(120, 40); });
    }
    void release() {
        input([&] { view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, false, 120, 40); });
    }
    void tap() {
        press();
        release();
    }
    void key(int code, bool pressed) {
        // The code is the window's own key number, which the view translates before the listener
        // sees it: 65 goes in and the Lua function receives 124.
        input([&] { view->handleKey(code, pressed); });
    }
    void dispatch(veng::Event* event) {
        // The event stays the caller's; the acceleration test passes the address of a local, which
        // is enough because dispatch has finished when this returns.
        input([&] { director->getEventDispatcher()->dispatchEvent(event); });
    }
};

// Covers how calls are counted and checked before they do any work. The reported count leaves out
// self, so c.create(c, 1) is reported as 1 argument, not 2.
TEST_F(LuaListenersTest, CountsSelfAndResultsOfTheMethods) {
    const char* withCallbacks[] = {"EventListenerTouchOneByOne", "EventListenerTouchAllAtOnce",
                                   "EventListenerKeyboard", "EventListenerMouse"};
    for (const char* name : withCallbacks) {
        const std::string cls = std::string("cc.") + name;
        const std::string local = "local c = " + cls + " local l = c:create() ";
        // The c_str pointers come from temporary strings that live until this whole call ends, so
        // the table has to be built inside the call; kept in a variable first, the pointers would
        // dangle. Count errors name the class with its "cc." prefix, self errors name the C
        // function, which is why both cls and name are needed. The two self rows pass the right
        // number of arguments, so the count check cannot be what stops them.
        expectTable({
            {(local + "return tolua.type(l), rawequal(l, c:create())").c_str(), (cls + ", false").c_str()},
            {(local + "return err(c.create, c, 1)").c_str(),
             (cls + ":create has wrong number of arguments: 1, was expecting 0\n").c_str()},
            {(local + "return err(l.clone, l, 1)").c_str(),
             (cls + ":clone has wrong number of arguments: 1, was expecting 0\n").c_str()},
            {(local + "return err(l.registerScriptHandler, l, print)").c_str(),
             (cls + ":registerScriptHandler has wrong number of arguments: 1, was expecting 2\n").c_str()},
            {(local + "return select('#', l:registerScriptHandler(print, 0)), tolua.type(l:clone())").c_str(),
             ("0, " + cls).c_str()},
            {(local + "return err(l.clone, cc.EventListenerFocus:new())").c_str(),
             ("invalid 'self' in function 'lua_veng_" + std::string(name) + "_clone'").c_str()},
            {(local + "return err(l.registerScriptHandler, nil, print, 40)").c_str(),
             ("invalid 'self' in function 'lua_veng_" + std::string(name) + "_registerScriptHandler'")
                 .c_str()},
        });
    }
    // These two classes take their function in create itself, so a missing function is a count
    // error here, where the four classes above accept an empty create and get their functions
    // later.
    expectTable({
        {"return err(cc.EventListenerAcceleration.create, cc.EventListenerAcceleration)",
         "cc.EventListenerAcceleration:create has wrong number of arguments: 0, was expecting 1\n"},
        {"return err(cc.EventListenerCustom.create, cc.EventListenerCustom, 'n')",
         "cc.EventListenerCustom:create has wrong number of arguments: 1, was expecting 2\n"},
        {"return err(cc.EventListenerCustom.create, cc.EventListenerCustom, 'n', print, 1)",
         "cc.EventListenerCustom:create has wrong number of arguments: 3, was expecting 2\n"},
        {"return tolua.type(cc.EventListenerAcceleration:create(print)), "
         "tolua.type(cc.EventListenerCustom:create('n', print))",
         "cc.EventListenerAcceleration, cc.EventListenerCustom"},
        // The listener classes answer their bases' methods as well.
        {"local l = cc.EventListenerTouchOneByOne:create() return l:isEnabled(), l:isSwallowTouches()",
         "true, false"},
    });
}

TEST_F(LuaListenersTest, TheBeganResultDecidesWhetherTheTouchIsClaimed) {
    // Of these results, true and the nonzero numbers 1 and -2 claim the touch. A string or a table
    // does not, although Lua itself treats both as true, and 0 counts as false, which it does not
    // in Lua.
    const LuaCase cases[] = {
        {"true", "true"}, {"nil", "false"},   {"1", "true"},      {"0", "false"},
        {"-2", "true"},   {"'yes'", "false"}, {"false", "false"}, {"{}", "false"},
    };
    for (const LuaCase& c : cases) {
        // Kind 40 is the began function and kind 42 the ended one. Both write globals, because the
        // chunk that reads them runs later and shares no locals with this one.
        ASSERT_EQ("",
                  run(std::string(
                          "ended = false began = nil local l = add(cc.EventListenerTouchOneByOne:create())\n"
                          "l:registerScriptHandler(function(...) began = types(...) return ") +
                      c.code +
                      " end, 40)\n"
                      "l:registerScriptHandler(function() ended = true end, 42)"));
        // The ended function is called just when began claimed the touch, so one press and release
        // is enough to see the decision: with "0" began is still set, but ended stays false.
        tap();
        EXPECT_EQ(std::string("2 cc.Touch cc.EventTouch, ") + c.expected, run("return began, ended"))
            << c.code;
        // A listener left over from the "true" case would claim the next tap too and set ended, so
        // the "nil" case would read true where false is expected.
        removeListeners();
    }
}

TEST_F(LuaListenersTest, KindsAreTruncatedAndOnlyTheClassesOwnAct) {
    // The id count is taken after kind 40 is filed, so the expected difference of 1 is the single
    // surviving kind 41. The function firstMoved is a global so that the later chunk can ask
    // whether the handler store still holds it.
    ASSERT_EQ("",
              run("calls = {} one = add(cc.EventListenerTouchOneByOne:create())\n"
                  "one:registerScriptHandler(function() calls[#calls + 1] = 'began' return true end, 40.9)\n"
                  "before = ids() one:registerScriptHandler(function() calls[#calls + 1] = 'wrong' end, 44)\n"
                  "one:registerScriptHandler(function() calls[#calls + 1] = 'wrong' end, 39)\n"
                  "function firstMoved() calls[#calls + 1] = 'first' end\n"
                  "one:registerScriptHandler(firstMoved, 41)\n"
                  "one:registerScriptHandler(function() calls[#calls + 1] = 'moved' end, 41.0)"));
    press();
    move();
    release();
    // 40.9 files 40; 44 and 39 file nothing and keep no id; the second 41
    // replaced the first, whose id is gone.
    EXPECT_EQ("began moved, 1, false",
              run("return table.concat(calls, ' '), ids() - before, holds(firstMoved)"));
    auto* one = global<veng::EventListenerTouchOneByOne>("one");
    ASSERT_NE(nullptr, one);
    // The ended slot was given no function, and an empty slot is what keeps the dispatcher from
    // calling into Lua on release; the 0 from findHandler below means that no id is filed for the
    // kind.
    EXPECT_FALSE(one->onTouchEnded);
    EXPECT_EQ(0, ScriptHandlerMgr::ofEngine()->findHandler(one, 44));
    // A value that is not a function removes the kind's handler.
    ASSERT_EQ("", run("calls = {} one:registerScriptHandler(5, 40)"));
    tap();
    EXPECT_EQ("0", run("return #calls"));
}

TEST_F(LuaListenersTest, AOneByOneCloneCallsTheSameFunctionsThroughItsOwnIds) {
    // The source is never added to the dispatcher; just its clone is, at priority 1, so calls that
    // arrive must come through the clone. The extra retain keeps the source alive across chunks
    // for the id comparison. The function "late" is registered after cloning and must not show up
    // in the clone. The listener at priority 2 comes after the clone and stays silent only if the
    // swallow flag was copied with the functions.
    ASSERT_EQ(
        "", run("calls = {} local source = cc.EventListenerTouchOneByOne:create()\n"
                "source:registerScriptHandler(function(t) calls[#calls + 1] = 'began' return true end, 40)\n"
                "source:registerScriptHandler(function() calls[#calls + 1] = 'ended' end, 42)\n"
                "source:setSwallowTouches(true)\n"
                "clone = add(source:clone(), 1) keep = source keep:retain()\n"
                "source:registerScriptHandler(function() calls[#calls + 1] = 'late' end, 41)\n"
                "local below = add(cc.EventListenerTouchOneByOne:create(), 2)\n"
                "below:registerScriptHandler(function() calls[#calls + 1] = 'below' return true end, 40)"));
    press();
    move();
    release();
    EXPECT_EQ("began ended", run("return table.concat(calls, ' ')"));
    auto* clone = global<veng::EventListenerTouchOneByOne>("clone");
    auto* source = global<veng::EventListenerTouchOneByOne>("keep");
    ASSERT_NE(nullptr, clone);
    EXPECT_TRUE(clone->isSwallowTouches());
    // The clone gets slots just for the kinds the source had when it was copied: 40 and 42 are
    // filled, while moved, given to the source later, and cancelled stay empty.
    EXPECT_FALSE(clone->onTouchMoved);
    EXPECT_FALSE(clone->onTouchCancelled);
    ScriptHandlerMgr* handlers = ScriptHandlerMgr::ofEngine();
    // Ids that are nonzero and differ from the source's show that each listener has its own entry
    // for the shared function. With one shared id, removing the source's handlers would silence
    // the clone.
    for (int kind : {40, 42}) {
        EXPECT_NE(0, handlers->findHandler(clone, kind));
        EXPECT_NE(handlers->findHandler(source, kind), handlers->findHandler(clone, kind));
    }
    // Dropping the source's functions leaves the clone's.
    ASSERT_EQ("", run("calls = {} keep:release() keep = nil"));
    // The release gives back the count taken by retain, and draining the pool lets go of
    // references still waiting there, so the source's handlers are gone before the next tap.
    bindings_test::drainPool();
    tap();
    EXPECT_EQ("began ended", run("return table.concat(calls, ' ')"));
}

TEST_F(LuaListenersTest, KeysReachTheirFunctionsAndAnEarlyCloneHasNone) {
    // The clone is taken before any function is registered and then joins the dispatcher beside
    // its source. Had it picked up later registrations, each key would appear twice in the list.
    // Kind 39 is valid here, while the one-by-one touch listener ignored it: the numbers are
    // judged per class.
    ASSERT_EQ(
        "", run("keys = {} local k = add(cc.EventListenerKeyboard:create())\n"
                "early = add(k:clone())\n"
                "k:registerScriptHandler(function(...) keys[#keys + 1] = 'pressed ' .. types(...) end, 38)\n"
                "k:registerScriptHandler(function(code) keys[#keys + 1] = 'released ' .. code end, 39)"));
    key(65, true);  // the window's A and B: the engine's KEY_A and KEY_B
    key(66, false);
    EXPECT_EQ("pressed 2 124 cc.EventKeyboard; released 125", run("return table.concat(keys, '; ')"));
    auto* early = global<veng::EventListenerKeyboard>("early");
    ASSERT_NE(nullptr, early);
    EXPECT_FALSE(early->onKeyPressed);
    EXPECT_FALSE(early->onKeyReleased);
}

TEST_F(LuaListenersTest, MouseAndAllAtOnceTouchesReachTheirFunctions) {
    // The four mouse kinds share one function body that captures its own name, and the order in
    // which pairs visits them does not matter because each kind has its own slot. No function is
    // given for moved touches. The clone is taken after both touch functions, so each touch event
    // is expected twice.
    ASSERT_EQ(
        "",
        run("seen = {} local m = add(cc.EventListenerMouse:create())\n"
            "for kind, name in pairs({[48] = 'down', [49] = 'up', [50] = 'move', [51] = 'scroll'}) do\n"
            "  m:registerScriptHandler(function(...) seen[#seen + 1] = name .. ' ' .. types(...) end, kind)\n"
            "end\n"
            "local all = add(cc.EventListenerTouchAllAtOnce:create())\n"
            "all:registerScriptHandler(function(...) seen[#seen + 1] = 'touches ' .. types(...) end, 44)\n"
            "all:registerScriptHandler(function(t) seen[#seen + 1] = 'touches ended ' .. #t end, 46)\n"
            "allClone = add(all:clone())"));
    press();
    move();
    release();
    input([&] { view->handleMouseScroll(0, -2); });
    // Read in order: the press gives two touch entries and then "down", the move gives just
    // "move", the release gives two "touches ended" and then "up", and the scroll comes last. The
    // touch is delivered before the mouse event on both press and release, and a change of that
    // order breaks this string.
    EXPECT_EQ(
        "touches 2 table 1 cc.Touch cc.EventTouch; touches 2 table 1 cc.Touch cc.EventTouch; down 1 "
        "cc.EventMouse; "
        "move 1 cc.EventMouse; touches ended 1; touches ended 1; up 1 cc.EventMouse; scroll 1 cc.EventMouse",
        run("return table.concat(seen, '; ')"));
    auto* allClone = global<veng::EventListenerTouchAllAtOnce>("allClone");
    ASSERT_NE(nullptr, allClone);
    EXPECT_FALSE(allClone->onTouchesMoved);
}

TEST_F(LuaListenersTest, AccelerationAndCustomEventsReachTheirFunctions) {
    // The inner parentheses in tolua.type((...)) cut the arguments to the first one, the event,
    // while select(2, ...) stands last in the table and so expands to the rest. The result is n =
    // 5, the type at index 1 and the four numbers at 2 to 5. A number given as a custom event's
    // name is turned into text, so 42 is reached by the event named "42".
    ASSERT_EQ("", run("got = {} add(cc.EventListenerAcceleration:create(function(...) got.acc = {n = "
                      "select('#', ...), tolua.type((...)), select(2, ...)} end))\n"
                      "add(cc.EventListenerCustom:create('ping', function(...) got.ping = types(...) end))\n"
                      "add(cc.EventListenerCustom:create(42, function() got.numbered = true end))\n"
                      "unnamed = add(cc.EventListenerCustom:create({}, function() got.unnamed = true end))"));
    // The values are all different and have exact binary forms, so a swapped or rounded field
    // would change the text that is compared.
    veng::EventAcceleration acceleration(veng::Acceleration{0.5, -1, 2, 3.25});
    dispatch(&acceleration);
    input([&] { director->getEventDispatcher()->dispatchCustomEvent("ping"); });
    input([&] { director->getEventDispatcher()->dispatchCustomEvent("42"); });
    EXPECT_EQ("5, cc.EventAcceleration, 0.5, -1, 2, 3.25, 1 cc.EventCustom, true",
              run("local a = got.acc return a.n, a[1], a[2], a[3], a[4], a[5], got.ping, got.numbered"));
    auto* unnamed = global<veng::EventListenerCustom>("unnamed");
    ASSERT_NE(nullptr, unnamed);
    EXPECT_EQ("", unnamed->getListenerID());
}

// A listener whose name was not a string answers to the empty name: an
// event named "" reaches it, and only it.
TEST_F(LuaListenersTest, AnUnnamedCustomListenerHearsTheEventWithoutAName) {
    // Both listeners write to the same global list, so a call that reaches the wrong one is
    // visible in the joined text. The event's own name is printed between brackets, where even a
    // name without characters can be seen.
    ASSERT_EQ("", run("got = {} add(cc.EventListenerCustom:create({}, function(e) "
                      "got[#got + 1] = 'unnamed ' .. tolua.type(e) .. ' [' .. e:getEventName() .. ']' end))\n"
                      "add(cc.EventListenerCustom:create('ping', function() got[#got + 1] = 'ping' end))"));
    EXPECT_EQ("unnamed cc.EventCustom []",
              run("d:dispatchEvent(cc.EventCustom:new('')) return table.concat(got, '; ')"));
    // The list is not cleared between the two dispatches, so the first entry is still there. What
    // this line adds is "ping" alone: the listener without a name did not run a second time.
    EXPECT_EQ("unnamed cc.EventCustom []; ping",
              run("d:dispatchEvent(cc.EventCustom:new('ping')) return table.concat(got, '; ')"));
}

}  // namespace

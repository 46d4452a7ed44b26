// A fixture for Lua tables that work the pointer as a user's mouse does, on
// a fresh headless stage with the ui module open (StagedLuaCallTest.h), with
// the Lua globals
// - press(x, y), move(x, y), release(x, y), tap(x, y): the left button at a
//   point of the running scene (origin bottom left), through the view's
//   mouse; cancel(): the view cancels the touch it has;
// - stepFrames(count, seconds): frames of a chosen time (Frames.h);
// and, from the prelude BINDINGS_TEST_POINTER, `seen`, note(tag) (a function
// that notes in `seen` the tag and what it is called with, userdata as their
// class names) and placed(w, x, y[, width, height]) (the widget sized and
// placed at (x, y) in the running scene). Each input leaves the Lua stack
// where it found it; each case ends with the running scene emptied.
#pragma once

#include <string>
#include <vector>

extern "C" {
#include "lauxlib.h"
}

#include "engine/base/Event.h"
#include "engine/platform/GLViewImpl.h"
#include "tests/bindings/StagedLuaCallTest.h"
#include "tests/support/Frames.h"

#define BINDINGS_TEST_POINTER                                                                \
    "seen = seen or {}\n"                                                                    \
    "local scene = cc.Director:getInstance():getRunningScene()\n"                            \
    "local function note(tag)\n"                                                             \
    "  return function(...)\n"                                                               \
    "    local out = {tag}\n"                                                                \
    "    for i = 1, select('#', ...) do\n"                                                   \
    "      local v = select(i, ...)\n"                                                       \
    "      out[#out + 1] = type(v) == 'userdata' and tolua.type(v) or tostring(v)\n"         \
    "    end\n"                                                                              \
    "    seen[#seen + 1] = table.concat(out, ' ')\n"                                         \
    "  end\n"                                                                                \
    "end\n"                                                                                  \
    "local function placed(w, x, y, width, height)\n"                                        \
    "  w:ignoreContentAdaptWithSize(false)\n"                                                \
    "  w:setContentSize({width = width or 100, height = height or 100}):setPosition(x, y)\n" \
    "  scene:addChild(w)\n"                                                                  \
    "  return w\n"                                                                           \
    "end\n"

namespace bindings_test {

class PointerStageTest : public StagedLuaCallTest {
protected:
    PointerStageTest(const char* prelude, const char* title) : StagedLuaCallTest(prelude, title) {}

    void SetUp() override {
        StagedLuaCallTest::SetUp();
        test_support::installStepFrames(L);
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, pointerFromLua, 1);
        lua_setglobal(L, "pointer");
        run("function press(x, y) pointer('press', x, y) end\n"
            "function move(x, y) pointer('move', x, y) end\n"
            "function release(x, y) pointer('release', x, y) end\n"
            "function tap(x, y) press(x, y) release(x, y) end\n"
            "function cancel() pointer('cancel', 0, 0) end");
    }

    void TearDown() override {
        run("seen = {} cc.Director:getInstance():getRunningScene():removeAllChildren()");
        StagedLuaCallTest::TearDown();
    }

    // A snippet and what it returns.
    struct Case {
        std::string code;
        std::string expected;
    };
    // Runs each case, then empties the running scene (and `seen`).
    void expectEach(const std::vector<Case>& cases) {
        for (const Case& c : cases) {
            EXPECT_EQ(c.expected, run(c.code)) << "for: " << c.code;
            run("seen = {} cc.Director:getInstance():getRunningScene():removeAllChildren()");
        }
    }

    // What the listeners heard since the last call, joined with "; ".
    std::string heard() { return run("local s = table.concat(seen, '; ') seen = {} return s"); }

    // Each input leaves the Lua stack where it was.
    template <class Input>
    void input(Input&& deliver) {
        const int top = lua_gettop(L);
        deliver();
        ASSERT_EQ(top, lua_gettop(L));
    }
    // Scene coordinates (origin bottom left) to the window's (top left).
    void press(float x, float y) {
        input([&] { view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, true, x, 540 - y); });
    }
    void move(float x, float y) {
        input([&] { view->handleMouseMove(x, 540 - y); });
    }
    void release(float x, float y) {
        input([&] { view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, false, x, 540 - y); });
    }
    void tap(float x, float y) {
        press(x, y);
        release(x, y);
    }

private:
    static int pointerFromLua(lua_State* L) {
        auto* test = static_cast<PointerStageTest*>(lua_touserdata(L, lua_upvalueindex(1)));
        const std::string what = luaL_checkstring(L, 1);
        const auto x = static_cast<float>(luaL_checknumber(L, 2));
        const auto y = static_cast<float>(luaL_checknumber(L, 3));
        if (what == "press") test->press(x, y);
        if (what == "move") test->move(x, y);
        if (what == "release") test->release(x, y);
        if (what == "cancel") test->input([&] { test->view->cancelTouches(); });
        return 0;
    }
};

}  // namespace bindings_test

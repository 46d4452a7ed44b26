#pragma once
// A running scene on the headless stage, the Lua engine installed, and
// pointer input injected through the director's event dispatcher; each case
// registers the widget classes it uses in its own state.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "engine/2d/Node.h"
#include "engine/director/Director.h"
#include "engine/base/Event.h"
#include "engine/base/EventDispatcher.h"
#include "engine/base/ScriptSupport.h"
#include "engine/base/Touch.h"
#include "engine/base/Types.h"
#include "engine/platform/GLViewImpl.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "tests/support/HeadlessStage.h"
#include "tests/support/LuaSnippet.h"

// The names and the colours (text, link, hover, press) the widget tests share.
using veng::Color4B;
using veng::Node;
using veng::Size;
using veng::Vec2;

inline const Color4B kInk(10, 20, 30, 255);
inline const Color4B kLink(0, 0, 200, 255);
inline const Color4B kHover(200, 0, 0, 255);
inline const Color4B kPress(0, 200, 0, 255);

// `s` written `n` times: texts of a known width.
inline std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

class WidgetTest : public ::testing::Test, protected test_support::HeadlessStage {
protected:
    void SetUp() override {
        engine = LuaEngine::instance();
        veng::ScriptEngineManager::getInstance()->setScriptEngine(engine);
        L = engine->luaStack()->luaState();

        ASSERT_TRUE(openStage("widgets"));
    }

    // The state, the director with its scene and view, and the Lua classes
    // registered in the state end with the case.
    void TearDown() override { EXPECT_EQ(lua_gettop(L), 0) << "the Lua stack is not balanced"; }

    float winHeight() const { return director->getWinSize().height; }

    // A mouse move whose hit-test point (the GL conversion of the event's
    // location) is `world`.
    void moveMouseTo(const veng::Vec2& world) {
        veng::EventMouse event(veng::EventMouse::MouseEventType::MOUSE_MOVE);
        event.setCursorPosition(world.x, world.y);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    void scrollWheel(const veng::Vec2& world, float amountY) {
        veng::EventMouse event(veng::EventMouse::MouseEventType::MOUSE_SCROLL);
        event.setCursorPosition(world.x, world.y);
        event.setScrollData(0, amountY);
        director->getEventDispatcher()->dispatchEvent(&event);
    }

    // One touch that begins at `from` and ends at `to` (world coordinates).
    void touch(const veng::Vec2& from, const veng::Vec2& to) {
        beginTouch(from);
        endTouch(to);
    }

    void beginTouch(const veng::Vec2& world) {
        activeTouch = new veng::Touch();
        activeTouch->setTouchInfo(0, world.x, winHeight() - world.y);
        dispatchTouch(veng::EventTouch::EventCode::BEGAN);
    }

    void endTouch(const veng::Vec2& world) {
        activeTouch->setTouchInfo(0, world.x, winHeight() - world.y);
        dispatchTouch(veng::EventTouch::EventCode::ENDED);
        veng::safeRelease(activeTouch);
    }

    int cursorKind() const { return view->getStanderCursor(); }

    // Runs Lua source; fails the test with the error text when it fails.
    void runLua(const std::string& code) {
        const test_support::SnippetResult result = test_support::runSnippet(L, code);
        if (!result.ok) ADD_FAILURE() << result.error;
    }

    // Runs a script's `takeOff` of a widget's part, the global "line", from
    // the widget, the global `widgetName`; then a frame, in which the pool
    // lets go of what nothing holds.
    void takePartOff(const char* widgetName, Node* widget, Node* part, const char* takeOff) {
        for (const auto& [name, node] : {std::pair<const char*, Node*>{widgetName, widget}, {"line", part}}) {
            engine->luaStack()->putObject(node, "cc.Node");
            lua_setglobal(L, name);
        }
        runLua(takeOff);
        director->mainLoop();
    }

    // The error message of a Lua snippet that must fail ("" when it passed).
    std::string luaError(const std::string& code) { return test_support::runSnippet(L, code).error; }

    std::string luaGlobalString(const char* name) {
        lua_getglobal(L, name);
        std::string value = lua_isstring(L, -1) ? lua_tostring(L, -1) : "<not a string>";
        lua_pop(L, 1);
        return value;
    }

    double luaGlobalNumber(const char* name) {
        lua_getglobal(L, name);
        double value = lua_tonumber(L, -1);
        lua_pop(L, 1);
        return value;
    }

    LuaEngine* engine = nullptr;
    lua_State* L = nullptr;
    veng::Touch* activeTouch = nullptr;

private:
    void dispatchTouch(veng::EventTouch::EventCode code) {
        veng::EventTouch event;
        event.setEventCode(code);
        event.setTouches({activeTouch});
        director->getEventDispatcher()->dispatchEvent(&event);
    }
};

/*
 * Sets up a director, a view and a running scene without a display, and lets Lua code inject input
 * into them. openStage has to succeed before a script calls raise, because raise reaches the view
 * and the director through the members openStage fills.
 */
#include "tests/support/HeadlessStage.h"

#include <cstdlib>

#include <string>

#include "engine/2d/Node.h"
#include "engine/base/Event.h"
#include "engine/base/EventDispatcher.h"
#include "engine/director/Director.h"
#include "engine/platform/GLViewImpl.h"
#include "lua.hpp"

namespace test_support {

bool HeadlessStage::openStage(const char* title) {
    ::setenv("VELTRINE_HEADLESS", "1", 1);
    director = veng::Director::getInstance();
    view = veng::GLViewImpl::createWithRect(title, veng::Rect(0, 0, 960, 540), 1.0f);
    if (!view) return false;
    view->setDesignResolutionSize(960, 540, veng::ResolutionPolicy::EXACT_FIT);
    director->setOpenGLView(view);
    scene = veng::Scene::create();
    director->runWithScene(scene);
    // runWithScene only hands the scene over; this frame makes it enter, which the isRunning
    // answer depends on.
    director->mainLoop();
    return scene->isRunning();
}

void HeadlessStage::installRaise(lua_State* L) {
    // The stage travels as the closure's upvalue, so the static raise can find its object. Lua
    // does not own a light userdata and will not keep the stage alive.
    lua_pushlightuserdata(L, this);
    lua_pushcclosure(L, raise, 1);
    lua_setglobal(L, "raise");
}

int HeadlessStage::raise(lua_State* L) {
    auto* stage = static_cast<HeadlessStage*>(lua_touserdata(L, lua_upvalueindex(1)));
    // An argument that is neither a string nor a number raises a Lua error here; a string that
    // matches no case below does nothing.
    const std::string input = luaL_checkstring(L, 1);
    if (input == "press") {
        stage->view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, true, 100, 40);
    } else if (input == "release") {
        stage->view->handleMouseButton(veng::EventMouse::BUTTON_LEFT, false, 100, 40);
    } else if (input == "acceleration") {
        veng::EventAcceleration event(veng::Acceleration{1, 2, 3, 4});
        stage->director->getEventDispatcher()->dispatchEvent(&event);
    }
    return 0;
}

}  // namespace test_support

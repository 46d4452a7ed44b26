/*
 * Turns the director's main loop from a test, in two manners. runFramesUntil and runFrames use
 * real time and sleep between frames, which gives other threads room to deliver. stepFrames hands
 * each frame a fixed duration and does not sleep, and installStepFrames offers the same to Lua.
 */
#include "tests/support/Frames.h"

#include <gtest/gtest.h>

#include <thread>

#include "engine/director/Director.h"
#include "lua.hpp"

namespace test_support {

bool runFramesUntil(lua_State* L, const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        veng::Director::getInstance()->mainLoop();
        if (lua_gettop(L) != 0) {
            ADD_FAILURE() << "the Lua stack holds " << lua_gettop(L) << " values after a frame";
            // Cleared so that values left by one frame are not reported again after the next.
            lua_settop(L, 0);
        }
        // Asked before the clock is looked at, so a condition met by the last frame counts even
        // when that frame ran past the limit. At least one frame runs, whatever the limit.
        if (done()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

void runFrames(int count) {
    for (int i = 0; i < count; ++i) {
        veng::Director::getInstance()->mainLoop();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void stepFrames(int count, float seconds) {
    for (int i = 0; i < count; ++i) veng::Director::getInstance()->mainLoopWithFrameTime(seconds);
}

namespace {
int luaStepFrames(lua_State* L) {
    stepFrames(static_cast<int>(luaL_optinteger(L, 1, 1)),
               static_cast<float>(luaL_optnumber(L, 2, kFrameTime)));
    return 0;
}
}  // namespace

void installStepFrames(lua_State* L) { lua_register(L, "stepFrames", luaStepFrames); }

}  // namespace test_support

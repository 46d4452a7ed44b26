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
            lua_settop(L, 0);
        }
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

}  // namespace test_support

// The director's main loop run by a test, frame by frame, while threads and
// servers deliver what the frames hand to Lua.
#pragma once

#include <chrono>
#include <functional>

struct lua_State;

namespace test_support {

// Runs frames, a little apart, until `done` holds or `limit` passes; after
// every frame L's stack is expected to be empty. Answers done().
bool runFramesUntil(lua_State* L, const std::function<bool()>& done, std::chrono::milliseconds limit);

// Runs `count` frames, a little apart: for what should not happen.
void runFrames(int count);

}  // namespace test_support

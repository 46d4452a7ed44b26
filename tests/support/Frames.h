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

// The frame time of the frames a test steps: a 60 Hz display's.
constexpr float kFrameTime = 1.0f / 60;

// Runs `count` frames that each last `seconds`, however long they take on
// the wall clock: for what frames do with their time (actions, timers,
// transitions, physics), so that a machine busy elsewhere changes nothing.
void stepFrames(int count, float seconds = kFrameTime);

// Gives L the global stepFrames(count, seconds), the same for Lua snippets
// (count 1 and kFrameTime when left out).
void installStepFrames(lua_State* L);

}  // namespace test_support

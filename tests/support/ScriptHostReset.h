// Ends the script host that a test case used: the script engine with its Lua
// state (and so that state's runtime record and handler registry). The next
// case that asks for them gets new ones, so no case sees a global, a class or
// a handler that another one left behind.
#pragma once

#include "script/LuaEngine.h"

namespace test_support {

inline void endScriptHost() { LuaEngine::destroyInstance(); }

}  // namespace test_support

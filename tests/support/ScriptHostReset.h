// Ends the script host that a test case used: the script engine with its Lua
// state (and so that state's runtime record) and the handler registry. The
// next case that asks for them gets new ones, so no case sees a global, a
// class or a handler that another one left behind.
#pragma once

#include "script/LuaEngine.h"
#include "script/ScriptHandlerMgr.h"

namespace test_support {

inline void endScriptHost() {
    LuaEngine::destroyInstance();
    delete ScriptHandlerMgr::instance();
}

}  // namespace test_support

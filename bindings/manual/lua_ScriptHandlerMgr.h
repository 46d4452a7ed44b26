// The Lua class of the script host's handler registry.
#pragma once

#include <lua.hpp>

// Registers the Lua class "ScriptHandlerMgr" (and the usertype
// "ScheduleHandlerDelegate"); returns 1. The last of the state openers.
int lua_veng_ScriptHandlerMgr_define_class(lua_State* L);

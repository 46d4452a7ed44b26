#pragma once

#include "app/WindModule.h"
#include "runtime/LuaHandler.h"

struct lua_State;

// Registers the Lua class "WindModule" (window control) in the globals.
int lua_WindModule_define_classes(lua_State* L);

// A Lua function as WindModule's message handler: it is called with the
// message and its two parameters as integers.
WindModule::MessageHandler lua_WindModule_messageHandler(LuaHandler handler);

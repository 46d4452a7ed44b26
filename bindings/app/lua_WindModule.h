#pragma once

#include <memory>

#include "app/WindModule.h"
#include "runtime/LuaHandler.h"

struct lua_State;

// Registers the Lua class "WindModule" (window control) in the globals.
int lua_WindModule_define_classes(lua_State* L);

// A Lua function as WindModule's message handler: it is called with the
// message and its two parameters as integers. Null for an empty handler.
std::unique_ptr<WindModule::MessageReceiver> lua_WindModule_messageReceiver(LuaHandler handler);

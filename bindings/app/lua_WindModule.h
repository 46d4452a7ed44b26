#pragma once

struct lua_State;

// Registers the Lua class "WindModule" (window control) in the globals.
int lua_WindModule_define_classes(lua_State* L);

#pragma once

struct lua_State;

// Registers the Lua class "CDownLoad" (the download service) in the globals.
int lua_CDownLoad_define_classes(lua_State* L);

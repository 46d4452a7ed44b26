#pragma once

struct lua_State;

// Registers the Lua class "CGamePackge" (package loading) in the globals.
int lua_CGamePackge_define_classes(lua_State* L);

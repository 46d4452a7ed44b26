#pragma once

struct lua_State;

// Registers the Lua class "CLong" (64-bit arithmetic on decimal texts).
int lua_CLong_define_classes(lua_State* L);

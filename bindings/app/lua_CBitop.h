#pragma once

struct lua_State;

// Registers the Lua class "CBitop" (32-bit bit operations) in the globals.
int lua_CBitop_define_classes(lua_State* L);

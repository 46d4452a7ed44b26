#pragma once

struct lua_State;

// Registers the Lua class "CTools" (system tools) in the globals and records
// it in both Lua type-name maps.
int lua_Tools_define_classes(lua_State* L);

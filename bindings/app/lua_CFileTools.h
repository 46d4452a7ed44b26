#pragma once

struct lua_State;

// Registers the Lua class "CFileTools" (binary data files) in the globals.
int lua_CFileTools_define_classes(lua_State* L);

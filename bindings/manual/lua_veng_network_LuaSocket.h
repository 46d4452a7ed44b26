// LuaSocket in package.preload, so `require "socket"` and the rest work with
// no LuaSocket file on package.path or package.cpath.
#pragma once

struct lua_State;

// Stores the native openers of "socket.core" and "mime.core", then the ten
// Lua modules of LuaSocket as compiled chunks that have not run yet.
void register_luasocket_preload(lua_State* L);

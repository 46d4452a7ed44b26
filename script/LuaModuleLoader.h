// The package loader that finds modules as ".luac" or ".lua" files along
// package.path (bytecode first in each entry) and compiles them through
// LuaStack::loadChunk, so enciphered modules load like plain ones. The
// relative candidate path serves as the chunk name.
#pragma once

struct lua_State;

int lua_module_loader(lua_State* L);

#pragma once

struct lua_State;

// Registers the Lua class "IClientSocket" (the game-server connection).
int lua_IClientSocket_define_classes(lua_State* L);

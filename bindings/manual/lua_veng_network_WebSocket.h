// The Lua class "cc.WebSocket" (the creators, the ready state, close and
// send) and the handler methods added to it.
#pragma once

struct lua_State;

int lua_veng_network_WebSocket_define_class(lua_State* L);
int lua_veng_network_WebSocket_add_methods(lua_State* L);

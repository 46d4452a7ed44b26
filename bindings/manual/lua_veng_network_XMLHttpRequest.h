// The Lua class "cc.XMLHttpRequest" (LuaMinXmlHttpRequest): the network
// module's entry registers it.
#pragma once

struct lua_State;

int lua_veng_network_XMLHttpRequest_define_class(lua_State* L);

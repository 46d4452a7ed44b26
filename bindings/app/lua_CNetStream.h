#pragma once

struct lua_State;
class CNetStream;

// Registers the Lua class "CNetStream" (the message body).
int lua_CNetStream_define_classes(lua_State* L);

// Cuts the Lua userdata of `stream` (if Lua has one) loose before the stream
// is destroyed by its owner, so later calls on it see a null self.
void lua_CNetStream_forget(lua_State* L, CNetStream* stream);

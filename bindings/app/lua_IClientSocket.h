#pragma once

#include "net/ConnectionCallbacks.h"
#include "runtime/LuaHandler.h"

struct lua_State;

// Registers the Lua class "IClientSocket" (the game-server connection).
int lua_IClientSocket_define_classes(lua_State* L);

// The four handlers of Connect as the connection's callbacks: the reports
// call theirs with no value, a message calls its handler with the message
// stream as a light userdata (CNetStream:GetObjByPointer finds it).
ConnectionCallbacks lua_IClientSocket_callbacks(LuaHandler connected, LuaHandler timedOut, LuaHandler closed,
                                                LuaHandler message);

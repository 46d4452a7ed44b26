#pragma once
// What the registration of "IClientSocket" needs beside its rows: how Lua
// lets go of a socket, and the message stream's type declared ahead.

#include "net/IClientSocket.h"
#include "runtime/ToluaStyle.h"

namespace binding {

// Cuts Lua loose from the object's message stream, then destroys it (at the
// end of the running step when called from one of its handlers).
template <>
struct LuaOwnership<IClientSocket> {
    static const char* refusal(IClientSocket*) { return nullptr; }
    static void destroy(lua_State* L, IClientSocket* self);
};

}  // namespace binding

// Declares the usertype "CNetStream", which SendStream tests for.
void lua_IClientSocket_declare_stream_type(lua_State* L);

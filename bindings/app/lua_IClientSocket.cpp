#include "bindings/app/lua_IClientSocket.h"

#include "bindings/app/lua_CNetStream.h"
#include "bindings/runtime/ToluaStyle.h"
#include "net/CClientSocket.h"
#include "net/IClientSocket.h"
#include "script/conversions/NumberNarrowing.h"

#include <utility>

BINDING_LUA_CLASS(IClientSocket, "IClientSocket", true);

namespace binding {

// Cuts Lua loose from the object's message stream, then destroys it (at the
// end of the running step when called from one of its handlers).
template <>
struct LuaOwnership<IClientSocket> {
    static const char* refusal(IClientSocket*) { return nullptr; }
    static void destroy(lua_State* L, IClientSocket* self) {
        if (CClientSocket* impl = self->implementation()) lua_CNetStream_forget(L, impl->messageStream());
        self->destroy();
    }
};

}  // namespace binding

namespace {

using binding::push_number;
using binding::ToluaArgs;
using binding::tolua_self;
using binding::tolua_self_number;
using binding::tolua_self_text;

int lua_IClientSocket_InitSockEnv(lua_State* L) {
    ToluaArgs::static_call(L, "IClientSocket", "InitSockEnv").check();
    return push_number(L, IClientSocket::InitSockEnv());
}

int lua_IClientSocket_UninitSockEnv(lua_State* L) {
    ToluaArgs::static_call(L, "IClientSocket", "UninitSockEnv").check();
    IClientSocket::UninitSockEnv();
    return 0;
}

int lua_IClientSocket_Connect(lua_State* L) {
    auto* self = ToluaArgs::method<IClientSocket>(L, "Connect")
                     .text()
                     .number()
                     .number()
                     .function()
                     .function()
                     .function()
                     .function()
                     .self<IClientSocket>();
    // Stored in argument order (a braced list is evaluated left to right).
    LuaHandler handlers[] = {binding::tolua_handler(L, 5), binding::tolua_handler(L, 6),
                             binding::tolua_handler(L, 7), binding::tolua_handler(L, 8)};
    const int result = self->Connect(binding::tolua_text(L, 2), luaconv::to_uint16(lua_tonumber(L, 3)),
                                     luaconv::to_int32(lua_tonumber(L, 4)), std::move(handlers[0]),
                                     std::move(handlers[1]), std::move(handlers[2]), std::move(handlers[3]));
    return push_number(L, result);
}

int lua_IClientSocket_SendStream(lua_State* L) {
    auto* self = ToluaArgs::method<IClientSocket>(L, "SendStream").object("CNetStream").self<IClientSocket>();
    return push_number(L, self->SendStream(static_cast<CNetStream*>(tolua_tousertype(L, 2, nullptr))));
}

int lua_IClientSocket_Close(lua_State* L) { return push_number(L, tolua_self<IClientSocket>(L, "Close")->Close()); }

int lua_IClientSocket_process(lua_State* L) {
    // The handlers it calls may delete the object: nothing touches it after.
    return push_number(L, tolua_self<IClientSocket>(L, "process")->process());
}

}  // namespace

int lua_IClientSocket_define_classes(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"InitSockEnv", lua_IClientSocket_InitSockEnv},
        {"UninitSockEnv", lua_IClientSocket_UninitSockEnv},
        {"Connect", lua_IClientSocket_Connect},
        {"SendStream", lua_IClientSocket_SendStream},
        {"Close", lua_IClientSocket_Close},
        {"process", lua_IClientSocket_process},
        {nullptr, nullptr},
    };
    tolua_open(L);
    tolua_usertype(L, "CNetStream");
    binding::declare_owned_tolua_class<IClientSocket>(L, "Ref", methods);
    return 1;
}

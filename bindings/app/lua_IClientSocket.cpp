#include "bindings/app/lua_IClientSocket.h"

#include <tolua++.h>

#include "bindings/app/app_binding_support.h"
#include "bindings/app/lua_CNetStream.h"
#include "net/CClientSocket.h"
#include "net/IClientSocket.h"
#include "script/conversions/NumberNarrowing.h"
#include "script/tolua_fix.h"

namespace {

// Tests the class table and that nothing follows it.
bool checkClassCall(lua_State* L, const char* argumentError) {
    tolua_Error err;
    if (tolua_isusertable(L, 1, "IClientSocket", 0, &err) && tolua_isnoobj(L, 2, &err)) return true;
    tolua_error(L, argumentError, &err);
    return false;
}

// The object a method is called on; null after raising selfError.
IClientSocket* selfOf(lua_State* L, const char* selfError) {
    auto* self = static_cast<IClientSocket*>(tolua_tousertype(L, 1, nullptr));
    if (!self) tolua_error(L, selfError, nullptr);
    return self;
}

// Tests self and that nothing follows; raises the method's error otherwise.
IClientSocket* checkSelfOnly(lua_State* L, const char* argumentError, const char* selfError) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "IClientSocket", 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, argumentError, &err);
        return nullptr;
    }
    return selfOf(L, selfError);
}

// Cuts Lua loose from the object and its message stream, then destroys it
// (at the end of the running step when called from one of its handlers).
void destroyFromLua(lua_State* L, int index, IClientSocket* self) {
    if (CClientSocket* impl = self->implementation()) lua_CNetStream_forget(L, impl->messageStream());
    app_binding::forgetDeletedObject(L, index, self);
    self->destroy();
}

int lua_IClientSocket_new(lua_State* L) {
    if (!checkClassCall(L, "#ferror in function 'new'.")) return 0;
    tolua_pushusertype(L, new IClientSocket(), "IClientSocket");
    return 1;
}

int lua_IClientSocket_new_local(lua_State* L) {
    if (!checkClassCall(L, "#ferror in function 'new'.")) return 0;
    tolua_pushusertype(L, new IClientSocket(), "IClientSocket");
    tolua_register_gc(L, lua_gettop(L));
    return 1;
}

int lua_IClientSocket_delete(lua_State* L) {
    IClientSocket* self =
        checkSelfOnly(L, "#ferror in function 'delete'.", "invalid 'self' in function 'delete'");
    if (!self) return 0;
    destroyFromLua(L, 1, self);
    return 0;
}

int lua_IClientSocket_collect(lua_State* L) {
    auto* self = static_cast<IClientSocket*>(tolua_tousertype(L, 1, nullptr));
    if (self) destroyFromLua(L, 1, self);
    return 0;
}

int lua_IClientSocket_InitSockEnv(lua_State* L) {
    if (!checkClassCall(L, "#ferror in function 'InitSockEnv'.")) return 0;
    lua_pushnumber(L, IClientSocket::InitSockEnv());
    return 1;
}

int lua_IClientSocket_UninitSockEnv(lua_State* L) {
    if (!checkClassCall(L, "#ferror in function 'UninitSockEnv'.")) return 0;
    IClientSocket::UninitSockEnv();
    return 0;
}

int lua_IClientSocket_Connect(lua_State* L) {
    tolua_Error err;
    bool ok = tolua_isusertype(L, 1, "IClientSocket", 0, &err) && tolua_isstring(L, 2, 0, &err) &&
              tolua_isnumber(L, 3, 0, &err) && tolua_isnumber(L, 4, 0, &err);
    for (int i = 5; ok && i <= 8; ++i) ok = toluafix_check_function(L, i, "LUA_FUNCTION", 0, &err);
    if (!ok || !tolua_isnoobj(L, 9, &err)) {
        tolua_error(L, "#ferror in function 'Connect'.", &err);
        return 0;
    }
    IClientSocket* self = selfOf(L, "invalid 'self' in function 'Connect'");
    if (!self) return 0;
    int ids[4];
    for (int i = 0; i < 4; ++i) ids[i] = toluafix_ref_function(L, 5 + i, 0);
    const int result = self->Connect(tolua_tostring(L, 2, nullptr), luaconv::to_uint16(lua_tonumber(L, 3)),
                                     luaconv::to_int32(lua_tonumber(L, 4)), ids[0], ids[1], ids[2], ids[3]);
    // Without an implementation nobody holds the new ids.
    if (!self->implementation())
        for (int id : ids) toluafix_release_function(L, id);
    lua_pushnumber(L, result);
    return 1;
}

int lua_IClientSocket_SendStream(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertype(L, 1, "IClientSocket", 0, &err) || !tolua_isusertype(L, 2, "CNetStream", 0, &err) ||
        !tolua_isnoobj(L, 3, &err)) {
        tolua_error(L, "#ferror in function 'SendStream'.", &err);
        return 0;
    }
    IClientSocket* self = selfOf(L, "invalid 'self' in function 'SendStream'");
    if (!self) return 0;
    lua_pushnumber(L, self->SendStream(static_cast<CNetStream*>(tolua_tousertype(L, 2, nullptr))));
    return 1;
}

int lua_IClientSocket_Close(lua_State* L) {
    IClientSocket* self =
        checkSelfOnly(L, "#ferror in function 'Close'.", "invalid 'self' in function 'Close'");
    if (!self) return 0;
    lua_pushnumber(L, self->Close());
    return 1;
}

int lua_IClientSocket_process(lua_State* L) {
    IClientSocket* self =
        checkSelfOnly(L, "#ferror in function 'process'.", "invalid 'self' in function 'process'");
    if (!self) return 0;
    // The handlers it calls may delete the object: nothing touches it after.
    lua_pushnumber(L, self->process());
    return 1;
}

}  // namespace

int lua_IClientSocket_define_classes(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "IClientSocket");
    tolua_usertype(L, "Ref");
    tolua_usertype(L, "CNetStream");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "IClientSocket", "IClientSocket", "Ref", lua_IClientSocket_collect);
    tolua_beginmodule(L, "IClientSocket");
    tolua_function(L, "new", lua_IClientSocket_new);
    tolua_function(L, "new_local", lua_IClientSocket_new_local);
    tolua_function(L, ".call", lua_IClientSocket_new_local);
    tolua_function(L, "delete", lua_IClientSocket_delete);
    tolua_function(L, "InitSockEnv", lua_IClientSocket_InitSockEnv);
    tolua_function(L, "UninitSockEnv", lua_IClientSocket_UninitSockEnv);
    tolua_function(L, "Connect", lua_IClientSocket_Connect);
    tolua_function(L, "SendStream", lua_IClientSocket_SendStream);
    tolua_function(L, "Close", lua_IClientSocket_Close);
    tolua_function(L, "process", lua_IClientSocket_process);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

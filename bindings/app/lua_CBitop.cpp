#include "bindings/app/lua_CBitop.h"

#include "app/CBitop.h"
#include "bindings/app/app_binding_support.h"

using app_binding::argInt32;

namespace {

// CBitop:<name>(a, b): the class table, then `arity` numbers, nothing after.
template <int Arity>
bool argsMatch(lua_State* L, tolua_Error* err) {
    if (!tolua_isusertable(L, 1, "CBitop", 0, err)) return false;
    for (int i = 2; i < 2 + Arity; ++i)
        if (!tolua_isnumber(L, i, 0, err)) return false;
    return tolua_isnoobj(L, 2 + Arity, err) != 0;
}

// argsMatch, or false after raising `message` with tolua's argument error.
template <int Arity>
bool checkArgs(lua_State* L, const char* message) {
    tolua_Error err;
    if (argsMatch<Arity>(L, &err)) return true;
    tolua_error(L, message, &err);
    return false;
}

int lua_CBitop_bitand(lua_State* L) {
    if (!checkArgs<2>(L, "#ferror in function 'bitand'.")) return 0;
    lua_pushnumber(L, CBitop::bitAnd(argInt32(L, 2), argInt32(L, 3)));
    return 1;
}

int lua_CBitop_bitor(lua_State* L) {
    if (!checkArgs<2>(L, "#ferror in function 'bitor'.")) return 0;
    lua_pushnumber(L, CBitop::bitOr(argInt32(L, 2), argInt32(L, 3)));
    return 1;
}

int lua_CBitop_bitnot(lua_State* L) {
    if (!checkArgs<1>(L, "#ferror in function 'bitnot'.")) return 0;
    lua_pushnumber(L, CBitop::bitNot(argInt32(L, 2)));
    return 1;
}

int lua_CBitop_bitxor(lua_State* L) {
    if (!checkArgs<2>(L, "#ferror in function 'bitxor'.")) return 0;
    lua_pushnumber(L, CBitop::bitXor(argInt32(L, 2), argInt32(L, 3)));
    return 1;
}

}  // namespace

int lua_CBitop_define_classes(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "CBitop");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "CBitop", "CBitop", "", nullptr);
    tolua_beginmodule(L, "CBitop");
    tolua_function(L, "bitand", lua_CBitop_bitand);
    tolua_function(L, "bitor", lua_CBitop_bitor);
    tolua_function(L, "bitnot", lua_CBitop_bitnot);
    tolua_function(L, "bitxor", lua_CBitop_bitxor);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

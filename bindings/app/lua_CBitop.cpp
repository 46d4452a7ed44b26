/*
 * Gives Lua integer bit operations as methods of a class table, with no object behind them. A call
 * first passes its ToluaArgs chain, which ends in check(), then has its operands read as 32-bit
 * integers and one number pushed. The two-operand methods share a template that takes the native
 * function as a compile-time argument.
 */
#include "bindings/app/lua_CBitop.h"

#include "app/CBitop.h"
#include "bindings/runtime/ToluaStyle.h"

namespace {

using binding::push_number;
using binding::tolua_int32;
using binding::ToluaArgs;

// CBitop:<name>(a, b): the class table, two numbers, nothing after.
template <int (*Operation)(int, int)>
int binary(lua_State* L, const char* name) {
    ToluaArgs::static_call(L, "CBitop", name).number().number().check();
    // Operands start at 2 because the class table is argument 1: in CBitop:bitand(6, 3), a is 6
    // and b is 3.
    return push_number(L, Operation(tolua_int32(L, 2), tolua_int32(L, 3)));
}

int lua_CBitop_bitand(lua_State* L) { return binary<CBitop::bitAnd>(L, "bitand"); }
int lua_CBitop_bitor(lua_State* L) { return binary<CBitop::bitOr>(L, "bitor"); }
int lua_CBitop_bitxor(lua_State* L) { return binary<CBitop::bitXor>(L, "bitxor"); }

int lua_CBitop_bitnot(lua_State* L) {
    ToluaArgs::static_call(L, "CBitop", "bitnot").number().check();
    return push_number(L, CBitop::bitNot(tolua_int32(L, 2)));
}

}  // namespace

int lua_CBitop_define_classes(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"bitand", lua_CBitop_bitand},
        {"bitor", lua_CBitop_bitor},
        {"bitnot", lua_CBitop_bitnot},
        {"bitxor", lua_CBitop_bitxor},
        {nullptr, nullptr},
    };
    binding::declare_tolua_class(L, "CBitop", "", nullptr, methods);
    return 1;
}

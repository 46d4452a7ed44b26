/*
 * Offers Lua arithmetic on integers held as texts, since a double cannot hold every 64-bit value:
 * 9007199254740993 would turn into 9007199254740992. A call checks its arguments against the class
 * table, passes the texts to the native function as C strings and pushes the answer, a text for
 * arithmetic and a number for comparison.
 */
#include "bindings/app/lua_CLong.h"

#include "bindings/runtime/ToluaStyle.h"
#include "net/CLong.h"

namespace {

using binding::tolua_text;
using binding::ToluaArgs;

// lua_pushstring copies the text, so the native result only has to stay valid until this returns,
// and it is not freed here. A null result reaches Lua as nil.
int pushText(lua_State* L, const char* text) {
    if (text)
        lua_pushstring(L, text);
    else
        lua_pushnil(L);
    return 1;
}

// CLong.<name>(a, b): the class table, two texts (nil passes), nothing after.
template <const char* (*Operation)(const char*, const char*)>
int binary(lua_State* L, const char* name) {
    ToluaArgs::static_call(L, "CLong", name).text().text().check();
    return pushText(L, Operation(tolua_text(L, 2), tolua_text(L, 3)));
}

int lua_CLong_plus(lua_State* L) { return binary<CLong::plus>(L, "plus"); }
int lua_CLong_minus(lua_State* L) { return binary<CLong::minus>(L, "minus"); }
int lua_CLong_multiply(lua_State* L) { return binary<CLong::multiply>(L, "multiply"); }
int lua_CLong_divide(lua_State* L) { return binary<CLong::divide>(L, "divide"); }
int lua_CLong_mod(lua_State* L) { return binary<CLong::mod>(L, "mod"); }

// Kept out of the shared template because the exponent is a plain number, read as a 32-bit
// integer, while the base stays a text.
int lua_CLong_power(lua_State* L) {
    ToluaArgs::static_call(L, "CLong", "power").text().number().check();
    return pushText(L, CLong::power(tolua_text(L, 2), binding::tolua_int32(L, 3)));
}

int lua_CLong_compare(lua_State* L) {
    ToluaArgs::static_call(L, "CLong", "compare").text().text().check();
    return binding::push_number(L, CLong::compare(tolua_text(L, 2), tolua_text(L, 3)));
}

}  // namespace

int lua_CLong_define_classes(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"plus", lua_CLong_plus},         {"minus", lua_CLong_minus},   {"multiply", lua_CLong_multiply},
        {"divide", lua_CLong_divide},     {"mod", lua_CLong_mod},       {"power", lua_CLong_power},
        {"compare", lua_CLong_compare},   {nullptr, nullptr},
    };
    binding::declare_tolua_class(L, "CLong", "", nullptr, methods);
    return 1;
}

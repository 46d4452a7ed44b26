#include "bindings/app/lua_CLong.h"

#include <tolua++.h>

#include "bindings/app/app_binding_support.h"
#include "net/CLong.h"

namespace {

// CLong.<name>(a, b): the class table, two texts (nil passes), nothing after.
bool checkTwoTexts(lua_State* L, tolua_Error* err) {
    return tolua_isusertable(L, 1, "CLong", 0, err) && tolua_isstring(L, 2, 0, err) &&
           tolua_isstring(L, 3, 0, err) && tolua_isnoobj(L, 4, err);
}

void pushText(lua_State* L, const char* text) {
    if (text)
        lua_pushstring(L, text);
    else
        lua_pushnil(L);
}

template <const char* (*Operation)(const char*, const char*)>
int binary(lua_State* L, const char* errorText) {
    tolua_Error err;
    if (!checkTwoTexts(L, &err)) {
        tolua_error(L, errorText, &err);
        return 0;
    }
    pushText(L, Operation(tolua_tostring(L, 2, nullptr), tolua_tostring(L, 3, nullptr)));
    return 1;
}

int lua_CLong_plus(lua_State* L) { return binary<CLong::plus>(L, "#ferror in function 'plus'."); }
int lua_CLong_minus(lua_State* L) { return binary<CLong::minus>(L, "#ferror in function 'minus'."); }
int lua_CLong_multiply(lua_State* L) {
    return binary<CLong::multiply>(L, "#ferror in function 'multiply'.");
}
int lua_CLong_divide(lua_State* L) {
    return binary<CLong::divide>(L, "#ferror in function 'divide'.");
}
int lua_CLong_mod(lua_State* L) { return binary<CLong::mod>(L, "#ferror in function 'mod'."); }

int lua_CLong_power(lua_State* L) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, "CLong", 0, &err) || !tolua_isstring(L, 2, 0, &err) ||
        !tolua_isnumber(L, 3, 0, &err) || !tolua_isnoobj(L, 4, &err)) {
        tolua_error(L, "#ferror in function 'power'.", &err);
        return 0;
    }
    pushText(L, CLong::power(tolua_tostring(L, 2, nullptr), app_binding::argInt32(L, 3)));
    return 1;
}

int lua_CLong_compare(lua_State* L) {
    tolua_Error err;
    if (!checkTwoTexts(L, &err)) {
        tolua_error(L, "#ferror in function 'compare'.", &err);
        return 0;
    }
    lua_pushnumber(L, CLong::compare(tolua_tostring(L, 2, nullptr), tolua_tostring(L, 3, nullptr)));
    return 1;
}

}  // namespace

int lua_CLong_define_classes(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "CLong");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "CLong", "CLong", "", nullptr);
    tolua_beginmodule(L, "CLong");
    tolua_function(L, "plus", lua_CLong_plus);
    tolua_function(L, "minus", lua_CLong_minus);
    tolua_function(L, "multiply", lua_CLong_multiply);
    tolua_function(L, "divide", lua_CLong_divide);
    tolua_function(L, "mod", lua_CLong_mod);
    tolua_function(L, "power", lua_CLong_power);
    tolua_function(L, "compare", lua_CLong_compare);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

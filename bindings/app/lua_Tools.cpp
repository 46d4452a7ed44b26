#include "bindings/app/lua_Tools.h"

#include "app/CTools.h"
#include "bindings/app/app_binding_support.h"
#include "script/LuaTypeNames.h"

// Generated-binding style: functions count their arguments after the class
// table and read them with the standard conversions.
namespace {

int wrongCount(lua_State* L, const char* name, int given, int expected) {
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n ", name, given,
                      expected);
}

int lua_Tools_CTools_getMacAddress(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 0) return wrongCount(L, "CTools:getMacAddress", argc, 0);
    const std::string& address = CTools::getMacAddress();
    lua_pushlstring(L, address.data(), address.size());
    return 1;
}

int lua_Tools_CTools_setSystemCursor(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return wrongCount(L, "CTools:setSystemCursor", argc, 1);
    if (!lua_isnumber(L, 2)) {  // a number, or a string that converts to one
        luaL_error(L, "invalid arguments in function 'lua_Tools_CTools_setSystemCursor'");
        return 0;
    }
    CTools::setSystemCursor(app_binding::argInt32(L, 2));
    lua_settop(L, 1);
    return 1;
}

int lua_Tools_CTools_openAndroidWebView(lua_State* L) {
    const int argc = lua_gettop(L) - 1;
    if (argc != 1) return wrongCount(L, "CTools:openAndroidWebView", argc, 1);
    if (!lua_isstring(L, 2)) {  // a string, or a number as its text
        luaL_error(L, "invalid arguments in function 'lua_Tools_CTools_openAndroidWebView'");
        return 0;
    }
    CTools::openAndroidWebView();
    lua_settop(L, 1);
    return 1;
}

void lua_Tools_CTools_define_class(lua_State* L) {
    tolua_usertype(L, "CTools");
    tolua_cclass(L, "CTools", "CTools", "", nullptr);
    tolua_beginmodule(L, "CTools");
    tolua_function(L, "getMacAddress", lua_Tools_CTools_getMacAddress);
    tolua_function(L, "openAndroidWebView", lua_Tools_CTools_openAndroidWebView);
    tolua_function(L, "setSystemCursor", lua_Tools_CTools_setSystemCursor);
    tolua_endmodule(L);
    record_lua_type<CTools>("CTools", "CTools");
}

}  // namespace

int lua_Tools_define_classes(lua_State* L) {
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    lua_Tools_CTools_define_class(L);
    tolua_endmodule(L);
    return 1;
}

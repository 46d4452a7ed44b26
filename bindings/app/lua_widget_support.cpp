#include "bindings/app/lua_widget_support.h"

#include "script/conversions/LuaConversions.h"
#include "script/tolua_fix.h"

namespace widget_binding {

bool LinkLineArgs::read(lua_State* L, int argc, const char* luaName)
{
    bool ok = read_color4b_from_lua(L, 2, &link, luaName);
    ok = read_ubyte_from_lua(L, 3, &thickness, luaName) && ok;
    if (argc >= 3)
        ok = read_color4b_from_lua(L, 4, &hover, luaName) && ok;
    if (argc >= 4)
        ok = read_color4b_from_lua(L, 5, &press, luaName) && ok;
    return ok;
}

int raise_member_count(lua_State* L, const char* luaName, int argc, int expected)
{
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d \n", luaName, argc, expected);
}

int raise_static_count(lua_State* L, const char* luaName, int argc, int expected)
{
    return luaL_error(L, "%s has wrong number of arguments: %d, was expecting %d\n ", luaName, argc, expected);
}

int raise_invalid_arguments(lua_State* L, const char* bindingName)
{
    lua_pushfstring(L, "invalid arguments in function '%s'", bindingName);
    tolua_error(L, lua_tostring(L, -1), nullptr);
    return 0;
}

int raise_invalid_self(lua_State* L, const char* bindingName)
{
    return luaL_error(L, "invalid 'self' in function '%s'", bindingName);
}

void* self_of(lua_State* L, const char* luaType)
{
    tolua_Error err;
    if (lua_type(L, 1) != LUA_TUSERDATA || !tolua_isusertype(L, 1, luaType, 0, &err))
        return nullptr;
    return tolua_tousertype(L, 1, nullptr);
}

void* member_self(lua_State* L, const char* luaType, const char* luaName, const char* bindingName, int fewest,
                  int most)
{
    void* self = self_of(L, luaType);
    if (!self) {
        raise_invalid_self(L, bindingName);
        return nullptr;
    }
    const int argc = lua_gettop(L) - 1;
    if (argc < fewest || argc > most) {
        raise_member_count(L, luaName, argc, fewest);
        return nullptr;
    }
    return self;
}

void check_static_count(lua_State* L, const char* luaName, int expected)
{
    const int argc = lua_gettop(L) - 1;
    if (argc != expected)
        raise_static_count(L, luaName, argc, expected);
}

void push_ref(lua_State* L, veng::Ref* object, const char* luaType)
{
    if (!object) {
        lua_pushnil(L);
        return;
    }
    toluafix_push_ref_object(L, static_cast<int>(object->_ID), &object->_luaID, object, luaType);
}

void begin_ccui_module(lua_State* L)
{
    tolua_open(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "ccui", 0);
    tolua_beginmodule(L, "ccui");
}

void end_ccui_module(lua_State* L)
{
    tolua_endmodule(L);
    tolua_endmodule(L);
}

void declare_least_scroll_view(lua_State* L)
{
    luaL_getmetatable(L, "ccui.ScrollView");
    const bool declared = lua_istable(L, -1);
    lua_pop(L, 1);
    if (declared)
        return;
    tolua_usertype(L, "ccui.ScrollView");
    tolua_cclass(L, "ScrollView", "ccui.ScrollView", "cc.Node", nullptr);
}

} // namespace widget_binding

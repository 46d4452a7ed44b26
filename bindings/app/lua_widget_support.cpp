#include "bindings/app/lua_widget_support.h"

#include "script/conversions/LuaConversions.h"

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

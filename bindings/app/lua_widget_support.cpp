#include "bindings/app/lua_widget_support.h"

namespace widget_binding {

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

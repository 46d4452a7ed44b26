#include "bindings/app/lua_widget_support.h"

namespace widget_binding {

void declare_least_scroll_view(lua_State* L) {
    luaL_getmetatable(L, "ccui.ScrollView");
    const bool declared = lua_istable(L, -1);
    lua_pop(L, 1);
    if (declared) return;
    tolua_usertype(L, "ccui.ScrollView");
    tolua_cclass(L, "ScrollView", "ccui.ScrollView", "cc.Node", nullptr);
}

}  // namespace widget_binding

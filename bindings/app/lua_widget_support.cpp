/*
 * Wraps a Lua handler as a link click callback through lua_callback, and declares a scroll view
 * class when the registry lacks one.
 */
#include "bindings/app/lua_widget_support.h"

#include "bindings/app/lua_service_callback.h"

namespace widget_binding {

LinkClickCallback click_callback(LuaHandler handler) {
    return client_binding::lua_callback<const std::string&>(
        std::move(handler), [](lua_State* L, const std::string& bindingData) {
            lua_pushlstring(L, bindingData.data(), bindingData.size());
            return 1;
        });
}

void declare_least_scroll_view(lua_State* L) {
    // The lookup leaves one value, a table or nil, which is popped before the branch so both paths
    // start level.
    luaL_getmetatable(L, "ccui.ScrollView");
    const bool declared = lua_istable(L, -1);
    lua_pop(L, 1);
    if (declared) return;
    tolua_usertype(L, "ccui.ScrollView");
    tolua_cclass(L, "ScrollView", "ccui.ScrollView", "cc.Node", nullptr);
}

}  // namespace widget_binding

#include "bindings/app/lua_Tools.h"

#include "app/CTools.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/ToluaStyle.h"

// Generated-binding style: functions count their arguments after the class
// table and test them with Lua's own number and string tests.
namespace {

using binding::Binding;
using binding::Form;

int lua_Tools_CTools_getMacAddress(lua_State* L) {
    static constexpr Binding b{"CTools:getMacAddress", "lua_Tools_CTools_getMacAddress", Form::Static, true,
                               0};
    binding::check_count(L, b);
    return binding::push_bytes(L, CTools::getMacAddress());
}

int lua_Tools_CTools_setSystemCursor(lua_State* L) {
    static constexpr Binding b{"CTools:setSystemCursor", "lua_Tools_CTools_setSystemCursor", Form::Static,
                               true, 1};
    binding::check_count(L, b);
    if (!lua_isnumber(L, 2))  // a number, or a string that converts to one
        binding::raise_invalid_arguments(L, b);
    CTools::setSystemCursor(binding::tolua_int32(L, 2));
    return binding::self_result(L);
}

int lua_Tools_CTools_openAndroidWebView(lua_State* L) {
    static constexpr Binding b{"CTools:openAndroidWebView", "lua_Tools_CTools_openAndroidWebView",
                               Form::Static, true, 1};
    binding::check_count(L, b);
    if (!lua_isstring(L, 2))  // a string, or a number as its text
        binding::raise_invalid_arguments(L, b);
    CTools::openAndroidWebView();
    return binding::self_result(L);
}

}  // namespace

int lua_Tools_define_classes(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"getMacAddress", lua_Tools_CTools_getMacAddress},
        {"openAndroidWebView", lua_Tools_CTools_openAndroidWebView},
        {"setSystemCursor", lua_Tools_CTools_setSystemCursor},
        {nullptr, nullptr},
    };
    binding::declare_tolua_class(L, "CTools", "", nullptr, methods);
    record_lua_type<CTools>(L, "CTools", "CTools");
    return 1;
}

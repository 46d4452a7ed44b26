#include "bindings/app/lua_Tools.h"

#include <cstdint>
#include <string>

#include "app/CTools.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/ToluaStyle.h"

// Generated-binding style: functions count their arguments after the class
// table and test them with Lua's own number and string tests; the setters
// return the class table.
namespace {

using binding::Binding;
using binding::Form;

int lua_Tools_CTools_getMacAddress(lua_State* L) {
    static constexpr Binding b{"CTools:getMacAddress", "lua_Tools_CTools_getMacAddress", Form::Static, true,
                               0};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<>([&] { return binding::Pushed{binding::push_bytes(c.L, CTools::getMacAddress())}; });
    });
}

// A number, or a string that converts to one.
int lua_Tools_CTools_setSystemCursor(lua_State* L) {
    static constexpr Binding b{"CTools:setSystemCursor", "lua_Tools_CTools_setSystemCursor", Form::Static,
                               true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<std::int32_t>([](std::int32_t cursor) { CTools::setSystemCursor(cursor); });
    });
}

// A string, or a number as its text.
int lua_Tools_CTools_openAndroidWebView(lua_State* L) {
    static constexpr Binding b{"CTools:openAndroidWebView", "lua_Tools_CTools_openAndroidWebView",
                               Form::Static, true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<binding::Text>([](const std::string&) { CTools::openAndroidWebView(); });
    });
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

/*
 * Exposes static functions of CTools to Lua. Each wrapper pairs a constant Binding, which carries
 * the Lua name, the call form and the argument count, with a lambda that makes the native call;
 * binding::call runs the two together on the Lua state. The registration function then ties the
 * wrappers to their Lua names.
 */
#include "bindings/app/lua_Tools.h"

#include <string>

#include "app/CTools.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/ToluaStyle.h"

// Generated-binding style: functions on the class table, written on the
// frame with its count and invalid-arguments messages.
namespace {

using binding::Binding;
using binding::Call;
using binding::Form;

int lua_Tools_CTools_getMacAddress(lua_State* L) {
    // The count agrees with the types given to list: 0 with none here, 1 with a single type in the
    // two wrappers below, so a new parameter changes both.
    static constexpr Binding b{"CTools:getMacAddress", "lua_Tools_CTools_getMacAddress", Form::Static, true,
                               0};
    return binding::call(L, b, [](Call& c) { return c.list<>([] { return CTools::getMacAddress(); }); });
}

int lua_Tools_CTools_setSystemCursor(lua_State* L) {
    static constexpr Binding b{"CTools:setSystemCursor", "lua_Tools_CTools_setSystemCursor", Form::Static,
                               true, 1};
    return binding::call(
        L, b, [](Call& c) { return c.list<int>([](int kind) { CTools::setSystemCursor(kind); }); });
}

// Takes a string or a number, which it does not use.
int lua_Tools_CTools_openAndroidWebView(lua_State* L) {
    static constexpr Binding b{"CTools:openAndroidWebView", "lua_Tools_CTools_openAndroidWebView",
                               Form::Static, true, 1};
    return binding::call(L, b, [](Call& c) {
        return c.list<binding::Text>([](const std::string&) { CTools::openAndroidWebView(); });
    });
}

}  // namespace

int lua_Tools_define_classes(lua_State* L) {
    // The row of null pointers ends the list, so new functions go above it.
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

/*
 * Lets Lua fetch the one shared package object and ask it to load a package named by two texts,
 * answering with a number.
 */
#include "bindings/app/lua_CGamePackge.h"

#include "app/CGamePackge.h"
#include "bindings/runtime/ToluaStyle.h"

BINDING_LUA_CLASS(CGamePackge, "CGamePackge", true);

namespace {

using binding::ToluaArgs;

int lua_CGamePackge_LoadPackge(lua_State* L) {
    auto* self = ToluaArgs::method<CGamePackge>(L, "LoadPackge").text().text().self<CGamePackge>();
    return binding::push_number(L, self->LoadPackge(binding::tolua_text(L, 2), binding::tolua_text(L, 3)));
}

int lua_CGamePackge_getInstance(lua_State* L) {
    ToluaArgs::static_call(L, "CGamePackge", "getInstance").check();
    // tolua_pushusertype does not register the object for collection, so Lua dropping its last
    // reference leaves the shared instance alive. A null instance would reach Lua as nil.
    tolua_pushusertype(L, CGamePackge::getInstance(), "CGamePackge");
    return 1;
}

}  // namespace

int lua_CGamePackge_define_classes(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"LoadPackge", lua_CGamePackge_LoadPackge},
        {"getInstance", lua_CGamePackge_getInstance},
        {nullptr, nullptr},
    };
    binding::declare_tolua_class(L, "CGamePackge", "", nullptr, methods);
    return 1;
}

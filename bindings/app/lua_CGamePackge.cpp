#include "bindings/app/lua_CGamePackge.h"

#include "app/CGamePackge.h"
#include "bindings/app/app_binding_support.h"

namespace {

int lua_CGamePackge_LoadPackge(lua_State* L) {
    tolua_Error err;
    const bool checked = tolua_isusertype(L, 1, "CGamePackge", 0, &err) && tolua_isstring(L, 2, 0, &err) &&
                         tolua_isstring(L, 3, 0, &err) && tolua_isnoobj(L, 4, &err);
    auto* self = static_cast<CGamePackge*>(app_binding::checkedSelf(
        L, checked, &err, "#ferror in function 'LoadPackge'.", "invalid 'self' in function 'LoadPackge'"));
    if (!self) return 0;
    const int result = self->LoadPackge(tolua_tostring(L, 2, nullptr), tolua_tostring(L, 3, nullptr));
    tolua_pushnumber(L, result);
    return 1;
}

int lua_CGamePackge_getInstance(lua_State* L) {
    if (!app_binding::checkClassCall(L, "CGamePackge", "#ferror in function 'getInstance'.")) return 0;
    tolua_pushusertype(L, CGamePackge::getInstance(), "CGamePackge");
    return 1;
}

}  // namespace

int lua_CGamePackge_define_classes(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, "CGamePackge");
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, "CGamePackge", "CGamePackge", "", nullptr);
    tolua_beginmodule(L, "CGamePackge");
    tolua_function(L, "LoadPackge", lua_CGamePackge_LoadPackge);
    tolua_function(L, "getInstance", lua_CGamePackge_getInstance);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

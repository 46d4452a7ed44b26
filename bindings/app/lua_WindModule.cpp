#include "bindings/app/lua_WindModule.h"

#include "app/WindModule.h"
#include "bindings/runtime/ToluaStyle.h"

BINDING_LUA_CLASS(WindModule, "WindModule", true);

using binding::push_number;
using binding::tolua_int32;
using binding::tolua_uint32;
using binding::ToluaArgs;

namespace {

int l_setWndModule(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "setWndModule").number().self<WindModule>();
    return push_number(L, self->setWndModule(tolua_int32(L, 2)));
}
int l_getWndModule(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "getWndModule").self<WindModule>();
    return push_number(L, self->getWndModule());
}
int l_delTitle(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "delTitle").number().self<WindModule>();
    return push_number(L, self->delTitle(tolua_int32(L, 2)));
}
int l_isTitle(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "isTitle").self<WindModule>();
    return push_number(L, self->isTitle());
}
int l_setWndPos(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "setWndPos").numbers(6).self<WindModule>();
    return push_number(L, self->setWndPos(tolua_int32(L, 2), tolua_int32(L, 3), tolua_int32(L, 4),
                                          tolua_int32(L, 5), tolua_int32(L, 6), tolua_uint32(L, 7)));
}
int l_size(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "size").numbers(2).optional_number().self<WindModule>();
    const int flag = lua_isnoneornil(L, 4) ? 1 : tolua_int32(L, 4);
    return push_number(L, self->size(tolua_int32(L, 2), tolua_int32(L, 3), flag));
}
int l_position(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "position").numbers(2).self<WindModule>();
    return push_number(L, self->position(tolua_int32(L, 2), tolua_int32(L, 3)));
}
int l_centerWnd(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "centerWnd").self<WindModule>();
    return push_number(L, self->centerWnd());
}
int l_flashWindow(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "flashWindow").number().self<WindModule>();
    return push_number(L, self->flashWindow(tolua_int32(L, 2)));
}
int l_isWindowMinix(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "isWindowMinix").self<WindModule>();
    return push_number(L, self->isWindowMinix());
}
int l_setVitureTitleH(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "setVitureTitleH").number().self<WindModule>();
    self->setVitureTitleH(tolua_int32(L, 2));
    return 0;
}
int l_getVitureTitleH(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "getVitureTitleH").self<WindModule>();
    return push_number(L, self->getVitureTitleH());
}
int l_regWndPro(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "regWndPro").function().self<WindModule>();
    return push_number(L, self->regWndPro(binding::tolua_handler(L, 2)));
}

// Word and byte helpers reach Lua as signed 16-bit and 8-bit values.
int l_highWord(lua_State* L) {
    ToluaArgs::method<WindModule>(L, "highWord").number().self<WindModule>();
    return push_number(L, static_cast<std::int16_t>(WindModule::highWord(tolua_uint32(L, 2))));
}
int l_lowerWord(lua_State* L) {
    ToluaArgs::method<WindModule>(L, "lowerWord").number().self<WindModule>();
    return push_number(L, static_cast<std::int16_t>(WindModule::lowerWord(tolua_uint32(L, 2))));
}
int l_highByte(lua_State* L) {
    ToluaArgs::method<WindModule>(L, "highByte").number().self<WindModule>();
    return push_number(L, static_cast<std::int8_t>(WindModule::highByte(tolua_uint32(L, 2))));
}
int l_lowerByte(lua_State* L) {
    ToluaArgs::method<WindModule>(L, "lowerByte").number().self<WindModule>();
    return push_number(L, static_cast<std::int8_t>(WindModule::lowerByte(tolua_uint32(L, 2))));
}

int l_getScreenH(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "getScreenH").self<WindModule>();
    return push_number(L, static_cast<std::uint32_t>(self->getScreenH()));
}
int l_getScreenW(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "getScreenW").self<WindModule>();
    return push_number(L, static_cast<std::uint32_t>(self->getScreenW()));
}
int l_getScreenHNotitle(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "getScreenHNotitle").self<WindModule>();
    return push_number(L, static_cast<std::uint32_t>(self->getScreenHNotitle()));
}
int l_getScreenWNotitle(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "getScreenWNotitle").self<WindModule>();
    return push_number(L, static_cast<std::uint32_t>(self->getScreenWNotitle()));
}

int l_getTextFromClipboard(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "getTextFromClipboard").self<WindModule>();
    return binding::push_bytes(L, self->getTextFromClipboard());
}
int l_setTextFromClipboard(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "setTextFromClipboard").text().self<WindModule>();
    return push_number(L, self->setTextFromClipboard(tolua_tostring(L, 2, "")));
}
int l_getKeyState(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "getKeyState").number().self<WindModule>();
    return push_number(L, self->getKeyState(tolua_uint32(L, 2)));
}
int l_isCtrlDown(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "isCtrlDown").numbers(2).self<WindModule>();
    return push_number(L, self->isCtrlDown(tolua_uint32(L, 2), tolua_uint32(L, 3)));
}
int l_showWindow(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "showWindow").number().self<WindModule>();
    return push_number(L, self->showWindow(tolua_int32(L, 2)));
}
int l_sendWindowMessage(lua_State* L) {
    auto* self = ToluaArgs::method<WindModule>(L, "sendWindowMessage").numbers(3).self<WindModule>();
    return push_number(L, self->sendWindowMessage(tolua_uint32(L, 2), tolua_uint32(L, 3), tolua_uint32(L, 4)));
}
int l_getInstance(lua_State* L) {
    ToluaArgs::static_call(L, "WindModule", "getInstance").check();
    tolua_pushusertype(L, WindModule::getInstance(), "WindModule");
    return 1;
}

}  // namespace

int lua_WindModule_define_classes(lua_State* L) {
    static const luaL_Reg methods[] = {
        {"setWndModule", l_setWndModule},
        {"getWndModule", l_getWndModule},
        {"delTitle", l_delTitle},
        {"isTitle", l_isTitle},
        {"setWndPos", l_setWndPos},
        {"size", l_size},
        {"position", l_position},
        {"centerWnd", l_centerWnd},
        {"flashWindow", l_flashWindow},
        {"isWindowMinix", l_isWindowMinix},
        {"setVitureTitleH", l_setVitureTitleH},
        {"getVitureTitleH", l_getVitureTitleH},
        {"regWndPro", l_regWndPro},
        {"highWord", l_highWord},
        {"lowerWord", l_lowerWord},
        {"highByte", l_highByte},
        {"lowerByte", l_lowerByte},
        {"getScreenH", l_getScreenH},
        {"getScreenW", l_getScreenW},
        {"getScreenHNotitle", l_getScreenHNotitle},
        {"getScreenWNotitle", l_getScreenWNotitle},
        {"getTextFromClipboard", l_getTextFromClipboard},
        {"setTextFromClipboard", l_setTextFromClipboard},
        {"getKeyState", l_getKeyState},
        {"isCtrlDown", l_isCtrlDown},
        {"showWindow", l_showWindow},
        {"sendWindowMessage", l_sendWindowMessage},
        {"getInstance", l_getInstance},
        {nullptr, nullptr},
    };
    binding::declare_tolua_class(L, "WindModule", "", nullptr, methods);
    return 1;
}

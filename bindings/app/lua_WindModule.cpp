#include "bindings/app/lua_WindModule.h"

#include "app/WindModule.h"
#include "bindings/app/app_binding_support.h"
#include "script/tolua_fix.h"

using app_binding::argInt32;
using app_binding::argUInt32;

namespace {

constexpr const char* kType = "WindModule";

// Argument 1 is a WindModule, then `numbers` numbers (arguments after those
// up to `optional` more may be numbers or absent), then nothing.
bool checkMethod(lua_State* L, int numbers, int optional, tolua_Error* err) {
    if (!tolua_isusertype(L, 1, kType, 0, err)) return false;
    int index = 2;
    for (int i = 0; i < numbers; ++i, ++index)
        if (!tolua_isnumber(L, index, 0, err)) return false;
    for (int i = 0; i < optional; ++i, ++index)
        if (!tolua_isnumber(L, index, 1, err)) return false;
    return tolua_isnoobj(L, index, err) != 0;
}

WindModule* selfOf(lua_State* L, int numbers, int optional, const char* argError, const char* selfError) {
    tolua_Error err;
    const bool checked = checkMethod(L, numbers, optional, &err);
    return static_cast<WindModule*>(app_binding::checkedSelf(L, checked, &err, argError, selfError));
}

#define WIND_SELF(name, numbers, optional)                                                        \
    WindModule* self = selfOf(L, numbers, optional, "#ferror in function '" name "'.",          \
                              "invalid 'self' in function '" name "'");                        \
    if (!self) return 0

inline int pushNumber(lua_State* L, lua_Number value) {
    tolua_pushnumber(L, value);
    return 1;
}

int l_setWndModule(lua_State* L) {
    WIND_SELF("setWndModule", 1, 0);
    return pushNumber(L, self->setWndModule(argInt32(L, 2)));
}
int l_getWndModule(lua_State* L) {
    WIND_SELF("getWndModule", 0, 0);
    return pushNumber(L, self->getWndModule());
}
int l_delTitle(lua_State* L) {
    WIND_SELF("delTitle", 1, 0);
    return pushNumber(L, self->delTitle(argInt32(L, 2)));
}
int l_isTitle(lua_State* L) {
    WIND_SELF("isTitle", 0, 0);
    return pushNumber(L, self->isTitle());
}
int l_setWndPos(lua_State* L) {
    WIND_SELF("setWndPos", 6, 0);
    return pushNumber(L, self->setWndPos(argInt32(L, 2), argInt32(L, 3), argInt32(L, 4), argInt32(L, 5),
                                         argInt32(L, 6), argUInt32(L, 7)));
}
int l_size(lua_State* L) {
    WIND_SELF("size", 2, 1);
    const int flag = lua_isnoneornil(L, 4) ? 1 : argInt32(L, 4);
    return pushNumber(L, self->size(argInt32(L, 2), argInt32(L, 3), flag));
}
int l_position(lua_State* L) {
    WIND_SELF("position", 2, 0);
    return pushNumber(L, self->position(argInt32(L, 2), argInt32(L, 3)));
}
int l_centerWnd(lua_State* L) {
    WIND_SELF("centerWnd", 0, 0);
    return pushNumber(L, self->centerWnd());
}
int l_flashWindow(lua_State* L) {
    WIND_SELF("flashWindow", 1, 0);
    return pushNumber(L, self->flashWindow(argInt32(L, 2)));
}
int l_isWindowMinix(lua_State* L) {
    WIND_SELF("isWindowMinix", 0, 0);
    return pushNumber(L, self->isWindowMinix());
}
int l_setVitureTitleH(lua_State* L) {
    WIND_SELF("setVitureTitleH", 1, 0);
    self->setVitureTitleH(argInt32(L, 2));
    return 0;
}
int l_getVitureTitleH(lua_State* L) {
    WIND_SELF("getVitureTitleH", 0, 0);
    return pushNumber(L, self->getVitureTitleH());
}
int l_regWndPro(lua_State* L) {
    tolua_Error err;
    const bool checked = tolua_isusertype(L, 1, kType, 0, &err) &&
                         toluafix_check_function(L, 2, "LUA_FUNCTION", 0, &err) && tolua_isnoobj(L, 3, &err);
    auto* self = static_cast<WindModule*>(app_binding::checkedSelf(
        L, checked, &err, "#ferror in function 'regWndPro'.", "invalid 'self' in function 'regWndPro'"));
    if (!self) return 0;
    return pushNumber(L, self->regWndPro(toluafix_ref_function(L, 2, 0)));
}

// Word and byte helpers reach Lua as signed 16-bit and 8-bit values.
int l_highWord(lua_State* L) {
    WIND_SELF("highWord", 1, 0);
    return pushNumber(L, static_cast<std::int16_t>(WindModule::highWord(argUInt32(L, 2))));
}
int l_lowerWord(lua_State* L) {
    WIND_SELF("lowerWord", 1, 0);
    return pushNumber(L, static_cast<std::int16_t>(WindModule::lowerWord(argUInt32(L, 2))));
}
int l_highByte(lua_State* L) {
    WIND_SELF("highByte", 1, 0);
    return pushNumber(L, static_cast<std::int8_t>(WindModule::highByte(argUInt32(L, 2))));
}
int l_lowerByte(lua_State* L) {
    WIND_SELF("lowerByte", 1, 0);
    return pushNumber(L, static_cast<std::int8_t>(WindModule::lowerByte(argUInt32(L, 2))));
}

int l_getScreenH(lua_State* L) {
    WIND_SELF("getScreenH", 0, 0);
    return pushNumber(L, static_cast<std::uint32_t>(self->getScreenH()));
}
int l_getScreenW(lua_State* L) {
    WIND_SELF("getScreenW", 0, 0);
    return pushNumber(L, static_cast<std::uint32_t>(self->getScreenW()));
}
int l_getScreenHNotitle(lua_State* L) {
    WIND_SELF("getScreenHNotitle", 0, 0);
    return pushNumber(L, static_cast<std::uint32_t>(self->getScreenHNotitle()));
}
int l_getScreenWNotitle(lua_State* L) {
    WIND_SELF("getScreenWNotitle", 0, 0);
    return pushNumber(L, static_cast<std::uint32_t>(self->getScreenWNotitle()));
}

int l_getTextFromClipboard(lua_State* L) {
    WIND_SELF("getTextFromClipboard", 0, 0);
    const std::string& text = self->getTextFromClipboard();
    lua_pushlstring(L, text.data(), text.size());
    return 1;
}
int l_setTextFromClipboard(lua_State* L) {
    tolua_Error err;
    const bool checked =
        tolua_isusertype(L, 1, kType, 0, &err) && tolua_isstring(L, 2, 0, &err) && tolua_isnoobj(L, 3, &err);
    auto* self = static_cast<WindModule*>(app_binding::checkedSelf(
        L, checked, &err, "#ferror in function 'setTextFromClipboard'.",
        "invalid 'self' in function 'setTextFromClipboard'"));
    if (!self) return 0;
    return pushNumber(L, self->setTextFromClipboard(tolua_tostring(L, 2, "")));
}
int l_getKeyState(lua_State* L) {
    WIND_SELF("getKeyState", 1, 0);
    return pushNumber(L, self->getKeyState(argUInt32(L, 2)));
}
int l_isCtrlDown(lua_State* L) {
    WIND_SELF("isCtrlDown", 2, 0);
    return pushNumber(L, self->isCtrlDown(argUInt32(L, 2), argUInt32(L, 3)));
}
int l_showWindow(lua_State* L) {
    WIND_SELF("showWindow", 1, 0);
    return pushNumber(L, self->showWindow(argInt32(L, 2)));
}
int l_sendWindowMessage(lua_State* L) {
    WIND_SELF("sendWindowMessage", 3, 0);
    return pushNumber(L, self->sendWindowMessage(argUInt32(L, 2), argUInt32(L, 3), argUInt32(L, 4)));
}
int l_getInstance(lua_State* L) {
    if (!app_binding::checkClassCall(L, kType, "#ferror in function 'getInstance'.")) return 0;
    tolua_pushusertype(L, WindModule::getInstance(), kType);
    return 1;
}

}  // namespace

int lua_WindModule_define_classes(lua_State* L) {
    tolua_open(L);
    tolua_usertype(L, kType);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_cclass(L, kType, kType, "", nullptr);
    tolua_beginmodule(L, kType);
    tolua_function(L, "setWndModule", l_setWndModule);
    tolua_function(L, "getWndModule", l_getWndModule);
    tolua_function(L, "delTitle", l_delTitle);
    tolua_function(L, "isTitle", l_isTitle);
    tolua_function(L, "setWndPos", l_setWndPos);
    tolua_function(L, "size", l_size);
    tolua_function(L, "position", l_position);
    tolua_function(L, "centerWnd", l_centerWnd);
    tolua_function(L, "flashWindow", l_flashWindow);
    tolua_function(L, "isWindowMinix", l_isWindowMinix);
    tolua_function(L, "setVitureTitleH", l_setVitureTitleH);
    tolua_function(L, "getVitureTitleH", l_getVitureTitleH);
    tolua_function(L, "regWndPro", l_regWndPro);
    tolua_function(L, "highWord", l_highWord);
    tolua_function(L, "lowerWord", l_lowerWord);
    tolua_function(L, "highByte", l_highByte);
    tolua_function(L, "lowerByte", l_lowerByte);
    tolua_function(L, "getScreenH", l_getScreenH);
    tolua_function(L, "getScreenW", l_getScreenW);
    tolua_function(L, "getScreenHNotitle", l_getScreenHNotitle);
    tolua_function(L, "getScreenWNotitle", l_getScreenWNotitle);
    tolua_function(L, "getTextFromClipboard", l_getTextFromClipboard);
    tolua_function(L, "setTextFromClipboard", l_setTextFromClipboard);
    tolua_function(L, "getKeyState", l_getKeyState);
    tolua_function(L, "isCtrlDown", l_isCtrlDown);
    tolua_function(L, "showWindow", l_showWindow);
    tolua_function(L, "sendWindowMessage", l_sendWindowMessage);
    tolua_function(L, "getInstance", l_getInstance);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

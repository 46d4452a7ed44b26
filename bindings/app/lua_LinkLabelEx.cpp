// Lua class "LabelContain" (base "cc.Node"), its class table the field
// LabelContain of the namespace table ccui.
#include "bindings/app/lua_LinkLabelEx.h"

#include "bindings/app/lua_widget_support.h"
#include "script/LuaTypeNames.h"
#include "script/conversions/LuaConversions.h"
#include "script/tolua_fix.h"
#include "widgets/LabelContain.h"

#include <cstdint>
#include <string>

using namespace widget_binding;
using veng::Color4B;

namespace {

constexpr const char* kContainType = "LabelContain";

LabelContain* containSelf(lua_State* L)
{
    return static_cast<LabelContain*>(self_of(L, kContainType));
}

int lua_LinkLabelEx_LabelContain_addClickEvent(lua_State* L)
{
    LabelContain* self = containSelf(L);
    if (!self)
        return raise_invalid_self(L, "lua_LinkLabelEx_LabelContain_addClickEvent");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return raise_member_count(L, "LabelContain:addClickEvent", argc, 1);
    self->addClickEvent(toluafix_store_function(L, 2, 0));   // not a function: 0, no handler
    return return_self(L);
}

int lua_LinkLabelEx_LabelContain_setChangeLineEnabled(lua_State* L)
{
    constexpr const char* kName = "LabelContain:setChangeLineEnabled";
    LabelContain* self = containSelf(L);
    if (!self)
        return raise_invalid_self(L, "lua_LinkLabelEx_LabelContain_setChangeLineEnabled");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return raise_member_count(L, kName, argc, 1);
    bool enabled = false;
    if (!read_bool_from_lua(L, 2, &enabled, kName))
        return raise_invalid_arguments(L, "lua_LinkLabelEx_LabelContain_setChangeLineEnabled");
    self->setChangeLineEnabled(enabled);
    return return_self(L);
}

int lua_LinkLabelEx_LabelContain_setBoindingData(lua_State* L)
{
    constexpr const char* kName = "LabelContain:setBoindingData";
    LabelContain* self = containSelf(L);
    if (!self)
        return raise_invalid_self(L, "lua_LinkLabelEx_LabelContain_setBoindingData");
    const int argc = lua_gettop(L) - 1;
    if (argc != 1)
        return raise_member_count(L, kName, argc, 1);
    bool ok = false;
    {
        std::string data;
        ok = read_string_from_lua(L, 2, &data, kName);
        if (ok)
            self->setBoindingData(data.c_str());
    }
    if (!ok)
        return raise_invalid_arguments(L, "lua_LinkLabelEx_LabelContain_setBoindingData");
    return return_self(L);
}

int lua_LinkLabelEx_LabelContain_enableLinkLine(lua_State* L)
{
    constexpr const char* kName = "LabelContain:enableLinkLine";
    LabelContain* self = containSelf(L);
    if (!self)
        return raise_invalid_self(L, "lua_LinkLabelEx_LabelContain_enableLinkLine");
    const int argc = lua_gettop(L) - 1;
    if (argc < 2 || argc > 4)
        return raise_member_count(L, kName, argc, 2);
    LinkLineArgs args;
    if (!args.read(L, argc, kName))
        return raise_invalid_arguments(L, "lua_LinkLabelEx_LabelContain_enableLinkLine");
    self->enableLinkLine(args.link, args.thickness, args.hover, args.press);
    return return_self(L);
}

int lua_LinkLabelEx_LabelContain_getContentSize(lua_State* L)
{
    LabelContain* self = containSelf(L);
    if (!self)
        return raise_invalid_self(L, "lua_LinkLabelEx_LabelContain_getContentSize");
    const int argc = lua_gettop(L) - 1;
    if (argc != 0)
        return raise_member_count(L, "LabelContain:getContentSize", argc, 0);
    push_size_to_lua(L, self->getOwnSize());
    return 1;
}

int lua_LinkLabelEx_LabelContain_create(lua_State* L)
{
    constexpr const char* kName = "LabelContain:create";
    const int argc = lua_gettop(L) - 1;
    if (argc != 4)
        return raise_static_count(L, kName, argc, 4);
    LabelContain* contain = nullptr;
    bool ok = false;
    {
        std::string text;
        std::string font;
        Color4B color;
        double size = 0.0;
        ok = read_string_from_lua(L, 2, &text, kName);
        ok = read_color4b_from_lua(L, 3, &color, kName) && ok;
        ok = read_string_from_lua(L, 4, &font, kName) && ok;
        ok = read_number_from_lua(L, 5, &size, kName) && ok;
        if (ok)
            contain = LabelContain::create(text.c_str(), color, font.c_str(), luaconv::to_float(size));
    }
    if (!ok)
        return raise_invalid_arguments(L, "lua_LinkLabelEx_LabelContain_create");
    if (!contain) {
        lua_pushnil(L);
        return 1;
    }
    toluafix_push_ref_object(L, static_cast<int>(contain->_ID), &contain->_luaID, contain, kContainType);
    return 1;
}

int lua_LinkLabelEx_LabelContain_define_class(lua_State* L)
{
    tolua_usertype(L, kContainType);
    tolua_cclass(L, "LabelContain", kContainType, "cc.Node", nullptr);
    tolua_beginmodule(L, "LabelContain");
    tolua_function(L, "addClickEvent", lua_LinkLabelEx_LabelContain_addClickEvent);
    tolua_function(L, "setChangeLineEnabled", lua_LinkLabelEx_LabelContain_setChangeLineEnabled);
    tolua_function(L, "setBoindingData", lua_LinkLabelEx_LabelContain_setBoindingData);
    tolua_function(L, "enableLinkLine", lua_LinkLabelEx_LabelContain_enableLinkLine);
    tolua_function(L, "getContentSize", lua_LinkLabelEx_LabelContain_getContentSize);
    tolua_function(L, "create", lua_LinkLabelEx_LabelContain_create);
    tolua_endmodule(L);
    record_lua_type<LabelContain>("LabelContain", kContainType);
    return 1;
}

} // namespace

int lua_LinkLabelEx_define_classes(lua_State* L)
{
    tolua_open(L);
    // Into the global table whatever the caller left on the stack.
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "ccui", 0);
    tolua_beginmodule(L, "ccui");
    lua_LinkLabelEx_LabelContain_define_class(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

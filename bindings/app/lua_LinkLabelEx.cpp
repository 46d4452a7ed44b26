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

int lua_LinkLabelEx_LabelContain_addClickEvent(lua_State* L)
{
    auto* self = member_self<LabelContain>(L, kContainType, "LabelContain:addClickEvent",
                                           "lua_LinkLabelEx_LabelContain_addClickEvent", 1);
    self->addClickEvent(toluafix_store_function(L, 2, 0));   // not a function: 0, no handler
    return return_self(L);
}

int lua_LinkLabelEx_LabelContain_setChangeLineEnabled(lua_State* L)
{
    return member_setter<LabelContain>(L, kContainType, "LabelContain:setChangeLineEnabled",
                                       "lua_LinkLabelEx_LabelContain_setChangeLineEnabled", read_bool_from_lua,
                                       [](LabelContain* self, bool enabled) { self->setChangeLineEnabled(enabled); });
}

int lua_LinkLabelEx_LabelContain_setBoindingData(lua_State* L)
{
    return set_binding_data<LabelContain>(L, kContainType, "LabelContain:setBoindingData",
                                          "lua_LinkLabelEx_LabelContain_setBoindingData");
}

int lua_LinkLabelEx_LabelContain_enableLinkLine(lua_State* L)
{
    return enable_link_line<LabelContain>(L, kContainType, "LabelContain:enableLinkLine",
                                          "lua_LinkLabelEx_LabelContain_enableLinkLine");
}

int lua_LinkLabelEx_LabelContain_getContentSize(lua_State* L)
{
    auto* self = member_self<LabelContain>(L, kContainType, "LabelContain:getContentSize",
                                           "lua_LinkLabelEx_LabelContain_getContentSize", 0);
    push_size_to_lua(L, self->getOwnSize());
    return 1;
}

int lua_LinkLabelEx_LabelContain_create(lua_State* L)
{
    constexpr const char* kName = "LabelContain:create";
    check_static_count(L, kName, 4);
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
    push_ref(L, contain, kContainType);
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
    begin_ccui_module(L);
    lua_LinkLabelEx_LabelContain_define_class(L);
    end_ccui_module(L);
    return 1;
}

// Lua class "LabelContain" (base "cc.Node"), its class table the field
// LabelContain of the namespace table ccui.
#include "bindings/app/lua_LinkLabelEx.h"

#include "bindings/app/lua_widget_support.h"
#include "script/LuaTypeNames.h"
#include "widgets/LabelContain.h"

#include <utility>

using binding::Binding;
using binding::Call;
using veng::Color4B;

namespace {

#define CONTAIN_BINDING(method, expected) \
    BINDING_METHOD_DESCRIPTION("LabelContain", "lua_LinkLabelEx_LabelContain_", method, expected)

int lua_LinkLabelEx_LabelContain_addClickEvent(lua_State* L)
{
    CONTAIN_BINDING(addClickEvent, 1);
    return widget_binding::add_click_handler<LabelContain>(
        L, b, [](LabelContain* self, LuaHandler handler) { self->addClickEvent(std::move(handler)); });
}

int lua_LinkLabelEx_LabelContain_setChangeLineEnabled(lua_State* L)
{
    CONTAIN_BINDING(setChangeLineEnabled, 1);
    return binding::method<LabelContain>(L, b, [](Call& c, LabelContain* self) {
        return c.list<bool>([&](bool enabled) { self->setChangeLineEnabled(enabled); });
    });
}

int lua_LinkLabelEx_LabelContain_setBoindingData(lua_State* L)
{
    CONTAIN_BINDING(setBoindingData, 1);
    return widget_binding::set_binding_data<LabelContain>(L, b);
}

int lua_LinkLabelEx_LabelContain_enableLinkLine(lua_State* L)
{
    CONTAIN_BINDING(enableLinkLine, 2);
    return widget_binding::enable_link_line<LabelContain>(L, b);
}

int lua_LinkLabelEx_LabelContain_getContentSize(lua_State* L)
{
    CONTAIN_BINDING(getContentSize, 0);
    return binding::method<LabelContain>(L, b, [](Call& c, LabelContain* self) {
        return c.list<>([&] { return self->getOwnSize(); });
    });
}

int lua_LinkLabelEx_LabelContain_create(lua_State* L)
{
    static constexpr Binding b{"LabelContain:create", "lua_LinkLabelEx_LabelContain_create", binding::Form::Static,
                               true, 4};
    return binding::call(L, b, [](Call& c) {
        return c.list<const char*, Color4B, const char*, float>(
            [](const char* text, const Color4B& color, const char* font, float size) {
                return LabelContain::create(text, color, font, size);
            });
    });
}

} // namespace

int lua_LinkLabelEx_define_classes(lua_State* L)
{
    static const luaL_Reg methods[] = {
        {"addClickEvent", lua_LinkLabelEx_LabelContain_addClickEvent},
        {"setChangeLineEnabled", lua_LinkLabelEx_LabelContain_setChangeLineEnabled},
        {"setBoindingData", lua_LinkLabelEx_LabelContain_setBoindingData},
        {"enableLinkLine", lua_LinkLabelEx_LabelContain_enableLinkLine},
        {"getContentSize", lua_LinkLabelEx_LabelContain_getContentSize},
        {"create", lua_LinkLabelEx_LabelContain_create},
        {nullptr, nullptr},
    };
    widget_binding::begin_ccui_module(L);
    binding::define_class<LabelContain>(L, "LabelContain", "LabelContain", "cc.Node", methods);
    widget_binding::end_ccui_module(L);
    return 1;
}

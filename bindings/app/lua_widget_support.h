#pragma once
// Shared shape of the widget bindings (RichTextUI, RichItemText, LabelContain)
// on the binding frame: their Lua classes, the link methods both link classes
// have, and the namespace table ccui with a least "ccui.ScrollView" for
// registrations that run before the ui module's.

#include <lua.hpp>
#include <tolua++.h>

#include <cstdint>
#include <string>
#include <utility>

#include "bindings/runtime/HandWritten.h"
#include "engine/base/Types.h"
#include "widgets/LabelContain.h"
#include "widgets/LinkLable.h"
#include "widgets/RichItem.h"
#include "widgets/RichTextUI.h"

BINDING_LUA_CLASS(RichTextUI, "ccui.RichTextUI", true);
BINDING_LUA_CLASS(RichItem, "ccui.RichItem", true);
BINDING_LUA_CLASS(RichItemText, "ccui.RichItemText", true);
BINDING_LUA_CLASS(LinkLable, "ccui.LinkLable", true);
BINDING_LUA_CLASS(LabelContain, "LabelContain", true);

namespace widget_binding {

// The hover and press colour a script leaves out.
constexpr veng::Color4B kDefaultLinkLookColor{255, 0, 0, 255};

// setBoindingData(string) of both link classes.
template <class T>
int set_binding_data(lua_State* L, const binding::Binding& b)
{
    return binding::method<T>(L, b, [](binding::Call& c, T* self) {
        return c.template list<const char*>([&](const char* data) { self->setBoindingData(data); });
    });
}

// enableLinkLine(link, thickness[, hover[, press]]) of both link classes; a
// colour left out is red.
template <class T>
int enable_link_line(lua_State* L, const binding::Binding& b)
{
    using veng::Color4B;
    return binding::method<T>(L, b, [](binding::Call& c, T* self) {
        return c.template list<Color4B, std::uint8_t>([&](const Color4B& link, std::uint8_t thickness) {
                   self->enableLinkLine(link, thickness, kDefaultLinkLookColor, kDefaultLinkLookColor);
               }) ||
               c.template list<Color4B, std::uint8_t, Color4B>(
                   [&](const Color4B& link, std::uint8_t thickness, const Color4B& hover) {
                       self->enableLinkLine(link, thickness, hover, kDefaultLinkLookColor);
                   }) ||
               c.template list<Color4B, std::uint8_t, Color4B, Color4B>(
                   [&](const Color4B& link, std::uint8_t thickness, const Color4B& hover, const Color4B& press) {
                       self->enableLinkLine(link, thickness, hover, press);
                   });
    });
}

// The click handler of both link classes: a function, or no handler for any
// other value.
template <class T, class Store>
int add_click_handler(lua_State* L, const binding::Binding& b, Store store)
{
    return binding::method<T>(L, b, [&](binding::Call& c, T* self) {
        return c.template list<LuaHandler>([&](LuaHandler& handler) { store(self, std::move(handler)); });
    });
}

// Opens tolua and enters the namespace table ccui of the global table,
// whatever the caller left on the stack; end_ccui_module leaves both.
void begin_ccui_module(lua_State* L);
void end_ccui_module(lua_State* L);

// Declares "ccui.ScrollView" (base "cc.Node") in the open module when no
// registration has declared it yet, so classes based on it can register.
void declare_least_scroll_view(lua_State* L);

} // namespace widget_binding

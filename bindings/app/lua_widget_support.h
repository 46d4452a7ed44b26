#pragma once
// What the hand-written rows of the widget classes (RichItemText,
// LabelContain) share beyond the generated ones: the click handler both link
// classes keep, and a least "ccui.ScrollView" for registrations that run
// before the ui module's. A source using the templates includes the
// generated header of its class first (it names the class's Lua class).

#include <lua.hpp>
#include <tolua++.h>

#include <utility>

#include "runtime/HandWritten.h"
#include "widgets/LinkHandler.h"

namespace widget_binding {

// A link widget's click callback that calls `handler` with the binding data
// as a Lua string of exactly its length (results dropped, a Lua error
// swallowed by the stack). An empty handler gives no callback; the handler
// is released when the widget drops the callback.
LinkClickCallback click_callback(LuaHandler handler);

// The click handler of both link classes: a function, or no handler for any
// other value. The widget's member `store` takes its callback.
template <class T, void (T::*store)(LinkClickCallback)>
int add_click_handler(lua_State* L, const binding::Binding& b) {
    return binding::method<T>(L, b, [](binding::Call& c, T* self) {
        return c.template list<LuaHandler>(
            [&](LuaHandler& handler) { (self->*store)(click_callback(std::move(handler))); });
    });
}

// Declares "ccui.ScrollView" (base "cc.Node") in the open module when no
// registration has declared it yet, so classes based on it can register.
void declare_least_scroll_view(lua_State* L);

}  // namespace widget_binding

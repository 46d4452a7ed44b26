// The focus listener's Lua methods, which the ui module's generated entry
// sets into the core class "cc.EventListenerFocus": its function is filed
// under the listener with the focus kind (replacing and forgetting release
// it), and the listener's callback borrows it to call with the two widgets.
#include <lua.hpp>

#include "bindings/auto/lua_class_names.h"
#include "bindings/auto/ui/additions.h"
#include "engine/base/EventListener.h"
#include "engine/ui/Widget.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

namespace {

// The callback calling `function` through its own state with (widget
// losing the focus, widget getting it); the Lua stack is left as found.
std::function<void(veng::ui::Widget*, veng::ui::Widget*)> focusCallable(const LuaHandlerRef& function) {
    return [function](veng::ui::Widget* lose, veng::ui::Widget* get) {
        LuaDelivery delivery(function);
        if (!delivery) return;
        lua_State* L = delivery.state();
        push_object_to_lua(L, "ccui.Widget", lose);
        push_object_to_lua(L, "ccui.Widget", get);
        delivery.call(2);
    };
}

// Files `function` as the listener's focus handler and sets the callback
// that borrows it (the registry owns the function).
void fileFocusHandler(ScriptHandlerMgr& handlers, veng::EventListenerFocus* listener, LuaHandler function) {
    listener->onFocusChanged = focusCallable(function.borrow());
    handlers.setHandler(listener, std::move(function), veng::HANDLER_FOCUS);
}

}  // namespace

using binding::Binding;
using binding::Form;

int lua_veng_ui_EventListenerFocus_create(lua_State* L) {
    static constexpr Binding b{"cc.EventListenerFocus:create", "lua_veng_ui_EventListenerFocus_create",
                               Form::HandWritten, true, 0};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<>([&] {
            veng::EventListenerFocus* listener = veng::EventListenerFocus::create();
            if (!listener) return binding::Pushed{0};
            push_object_to_lua(c.L, "cc.EventListenerFocus", listener);
            return binding::Pushed{1};
        });
    });
}

// A value that is no function drops the listener's function.
int lua_veng_ui_EventListenerFocus_registerScriptHandler(lua_State* L) {
    static constexpr Binding b{"cc.EventListenerFocus:registerScriptHandler",
                               "lua_veng_ui_EventListenerFocus_registerScriptHandler", Form::HandWritten,
                               true, 1};
    return binding::method<veng::EventListenerFocus, binding::NoResultCall>(
        L, b, [](binding::NoResultCall& c, veng::EventListenerFocus* self) {
            return c.list<LuaHandler>([&](LuaHandler& function) {
                ScriptHandlerMgr& handlers = ScriptHandlerMgr::of(c.L);
                if (!function) {
                    handlers.dropHandler(self, veng::HANDLER_FOCUS);
                    self->onFocusChanged = nullptr;
                    return;
                }
                fileFocusHandler(handlers, self, std::move(function));
            });
        });
}

// The clone's function is a second id of the source's, filed under the
// clone: it lives on when the source goes or registers another.
int lua_veng_ui_EventListenerFocus_clone(lua_State* L) {
    static constexpr Binding b{"cc.EventListenerFocus:clone", "lua_veng_ui_EventListenerFocus_clone",
                               Form::HandWritten, true, 0};
    return binding::method<veng::EventListenerFocus>(
        L, b, [](binding::Call& c, veng::EventListenerFocus* self) {
            return c.list<>([&] {
                veng::EventListenerFocus* copy = veng::EventListenerFocus::create();
                if (!copy) return binding::Pushed{0};
                ScriptHandlerMgr& handlers = ScriptHandlerMgr::of(c.L);
                if (const LuaHandler* source = handlers.handler(self, veng::HANDLER_FOCUS)) {
                    LuaHandler function = source->duplicate();
                    if (function) fileFocusHandler(handlers, copy, std::move(function));
                }
                push_object_to_lua(c.L, "cc.EventListenerFocus", copy);
                return binding::Pushed{1};
            });
        });
}

// The focus listener's Lua methods, which the ui module's generated entry
// sets into the core class "cc.EventListenerFocus": its function is filed
// under the listener with the focus kind (replacing and forgetting release
// it), and the listener's callback calls that id with the two widgets.
#include <lua.hpp>

#include "bindings/auto/lua_class_names.h"
#include "bindings/auto/ui/additions.h"
#include "engine/base/EventListener.h"
#include "engine/ui/Widget.h"
#include "runtime/HandWritten.h"
#include "runtime/LuaHandler.h"
#include "runtime/StackGuard.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "script/ScriptHandlerMgr.h"

namespace {

// The callback calling `functionId` with (widget losing the focus, widget
// getting it); the Lua stack is left as found.
std::function<void(veng::ui::Widget*, veng::ui::Widget*)> focusCallable(int functionId) {
    return [functionId](veng::ui::Widget* lose, veng::ui::Widget* get) {
        LuaStack* stack = LuaEngine::existingStack();
        if (!stack) return;
        lua_State* L = stack->luaState();
        const StackGuard restore(L);
        if (stack->putHandler(functionId)) {
            push_object_to_lua(L, "ccui.Widget", lose);
            push_object_to_lua(L, "ccui.Widget", get);
            stack->callFunction(2);
        }
    };
}

// Files `function` as the listener's focus handler and sets the callback
// that calls it by its id (the registry owns the function).
void fileFocusHandler(ScriptHandlerMgr& handlers, veng::EventListenerFocus* listener, LuaHandler function) {
    listener->onFocusChanged = focusCallable(function.id());
    handlers.setHandler(listener, std::move(function), veng::HANDLER_FOCUS);
}

}  // namespace

int lua_veng_ui_EventListenerFocus_create(lua_State* L) {
    BINDING_DESCRIPTION("cc.EventListenerFocus", "lua_veng_ui_EventListenerFocus_", create,
                        binding::Form::HandWritten, 0);
    binding::check_count(L, b);
    veng::EventListenerFocus* listener = veng::EventListenerFocus::create();
    if (!listener) return 0;
    push_object_to_lua(L, "cc.EventListenerFocus", listener);
    return 1;
}

int lua_veng_ui_EventListenerFocus_registerScriptHandler(lua_State* L) {
    BINDING_DESCRIPTION("cc.EventListenerFocus", "lua_veng_ui_EventListenerFocus_", registerScriptHandler,
                        binding::Form::HandWritten, 1);
    auto* self = binding::checked_self_and_count<veng::EventListenerFocus>(L, b);
    LuaHandler function = LuaHandler::store(L, 2);
    ScriptHandlerMgr& handlers = ScriptHandlerMgr::of(L);
    if (!function) {
        handlers.dropHandler(self, veng::HANDLER_FOCUS);
        self->onFocusChanged = nullptr;
        return 0;
    }
    fileFocusHandler(handlers, self, std::move(function));
    return 0;
}

// The clone's function is a second id of the source's, filed under the
// clone: it lives on when the source goes or registers another.
int lua_veng_ui_EventListenerFocus_clone(lua_State* L) {
    BINDING_DESCRIPTION("cc.EventListenerFocus", "lua_veng_ui_EventListenerFocus_", clone,
                        binding::Form::HandWritten, 0);
    auto* self = binding::checked_self_and_count<veng::EventListenerFocus>(L, b);
    veng::EventListenerFocus* copy = veng::EventListenerFocus::create();
    if (!copy) return 0;
    ScriptHandlerMgr& handlers = ScriptHandlerMgr::of(L);
    if (const LuaHandler* source = handlers.handler(self, veng::HANDLER_FOCUS)) {
        LuaHandler function = source->duplicate();
        if (function) fileFocusHandler(handlers, copy, std::move(function));
    }
    push_object_to_lua(L, "cc.EventListenerFocus", copy);
    return 1;
}

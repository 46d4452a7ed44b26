/*
 * Files a widget listener's Lua function with its state's handler manager, calls it through a
 * borrowed reference, and takes the filing back when the listener is destroyed.
 */
#include "bindings/manual/lua_veng_ui_listeners.h"

#include <lua.hpp>

#include "runtime/LuaHandler.h"
#include "script/ScriptHandlerMgr.h"

namespace ui_listeners {

FiledListener::FiledListener(lua_State* L, const veng::Ref* widget, LuaHandler function)
    : _function(function.borrow()), _widget(widget) {
    // The borrow in the initializer list has to come before this move. For an empty function _kind
    // stays 0, which the destructor reads as nothing filed.
    if (_function) _kind = ScriptHandlerMgr::of(L).allocateCustomKind(widget, std::move(function));
}

FiledListener::~FiledListener() {
    lua_State* L = _function.state();
    if (_kind == 0 || !L) return;
    ScriptHandlerMgr& handlers = ScriptHandlerMgr::of(L);
    // Comparing ids leaves the entry alone when it is gone or no longer holds this listener's
    // function.
    if (handlers.findHandler(_widget, _kind) == _function.id()) handlers.dropHandler(_widget, _kind);
}

void FiledListener::call(veng::Ref* sender, const int* eventType) const {
    LuaDelivery delivery(_function);
    if (!delivery) return;
    lua_State* L = delivery.state();
    push_object_to_lua(L, "cc.Ref", sender);
    if (eventType) lua_pushinteger(L, *eventType);
    delivery.call(eventType ? 2 : 1);
}

}  // namespace ui_listeners

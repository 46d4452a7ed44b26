#include "bindings/manual/lua_veng_ui_listeners.h"

#include <lua.hpp>

#include "runtime/StackGuard.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "script/ScriptHandlerMgr.h"

namespace ui_listeners {

FiledListenerId::FiledListenerId(lua_State* L, const veng::Ref* widget, LuaHandler function)
    : _link(LuaRuntime::of(L).link()), _widget(widget), _functionId(function.id()) {
    if (_functionId != 0) _kind = ScriptHandlerMgr::of(L).allocateCustomKind(widget, std::move(function));
}

FiledListenerId::~FiledListenerId() {
    if (_kind == 0 || !_link->state) return;
    ScriptHandlerMgr& handlers = ScriptHandlerMgr::of(_link->state);
    if (handlers.findHandler(_widget, _kind) == _functionId) handlers.dropHandler(_widget, _kind);
}

void FiledListenerId::call(veng::Ref* sender, const int* eventType) const {
    const int functionId = _functionId;
    LuaStack* stack = LuaEngine::existingStack();
    if (functionId == 0 || !stack) return;
    lua_State* L = stack->luaState();
    const StackGuard restore(L);
    if (stack->putHandler(functionId)) {
        stack->putObject(sender, "cc.Ref");
        if (eventType) stack->putInt(*eventType);
        stack->callFunction(eventType ? 2 : 1);
    }
}

}  // namespace ui_listeners

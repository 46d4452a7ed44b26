#include "bindings/manual/GLNode.h"

#include "script/HandlerKinds.h"
#include "engine/renderer/Renderer.h"
#include "script/LuaEngine.h"
#include "script/ScriptHandlerMgr.h"

void GLNode::draw(veng::Renderer* renderer, const veng::Mat4& transform, uint32_t flags) {
    if (!renderer) return;
    _command.init(_globalZOrder);
    // The transform is copied now: the handler runs after the visit, when
    // the caller's matrix is gone. A node drawn twice before the render
    // runs the last draw's function both times.
    _command.func = [this, transform, flags] { callDrawHandler(transform, flags); };
    renderer->addCommand(&_command);
}

void GLNode::callDrawHandler(const veng::Mat4& transform, uint32_t flags) {
    const int handler = ScriptHandlerMgr::findEngineHandler(this, veng::HANDLER_GL_DRAW);
    if (handler == 0) return;
    // The handler may remove the node from the scene: it stays alive, and
    // with it the command running this function, until the call is over.
    retain();
    LuaStack* stack = LuaEngine::instance()->luaStack();
    lua_State* L = stack->luaState();
    lua_createtable(L, 16, 0);
    for (int i = 0; i < 16; ++i) {
        stack->putFloat(transform.m[i]);
        lua_rawseti(L, -2, i + 1);
    }
    stack->putInt(static_cast<int32_t>(flags));
    stack->callHandler(handler, 2);
    release();
}

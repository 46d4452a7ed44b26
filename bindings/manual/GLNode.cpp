#include "bindings/manual/GLNode.h"

#include "engine/base/RefPtr.h"
#include "engine/renderer/Renderer.h"
#include "runtime/LuaHandler.h"
#include "script/HandlerKinds.h"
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
    const LuaHandler* handler = ScriptHandlerMgr::filed(this, veng::HANDLER_GL_DRAW);
    if (!handler) return;
    // The handler may remove the node from the scene: it stays alive, and
    // with it the command running this function, until the call is over.
    const veng::RefPtr<GLNode> hold(this);
    LuaDelivery delivery(handler->borrow());
    if (lua_State* L = delivery ? delivery.state() : nullptr) {
        lua_createtable(L, 16, 0);
        for (int i = 0; i < 16; ++i) {
            lua_pushnumber(L, static_cast<double>(transform.m[i]));
            lua_rawseti(L, -2, i + 1);
        }
        lua_pushinteger(L, static_cast<int32_t>(flags));
        delivery.call(2);
    }
}

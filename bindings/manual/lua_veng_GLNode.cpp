// The hand-written methods of cc.GLNode (bindings/auto/gl/glnode.bind).
#include <new>

#include <tolua++.h>

#include "bindings/auto/gl/additions.h"
#include "bindings/auto/gl/glnode.h"
#include "bindings/lua_module_entries.h"
#include "engine/renderer/GLProgram.h"
#include "runtime/BindingFrame.h"
#include "runtime/ToluaStyle.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

namespace {
constexpr const char* kLuaClass = "cc.GLNode";
}

// cc.GLNode:create(): a new autoreleased node, pushed under "cc.GLNode"
// without an init; nothing when it cannot be allocated.
int lua_veng_gl_GLNode_create(lua_State* L) {
    binding::ToluaArgs::static_call(L, kLuaClass, "create").check();
    auto* node = new (std::nothrow) GLNode();
    if (!node) return 0;
    node->autorelease();
    push_object_to_lua(L, kLuaClass, node);
    return 1;
}

// node:setShaderProgram(program): the program (nil gives none) becomes the
// node's; a nil or released node raises the self error.
int lua_veng_gl_GLNode_setShaderProgram(lua_State* L) {
    GLNode* self =
        binding::ToluaArgs::method<GLNode>(L, "setShaderProgram").object("cc.GLProgram").self<GLNode>();
    self->setGLProgram(binding::tolua_object<veng::GLProgram>(L, 2));
    return 0;
}

// node:registerScriptDrawHandler(fn): files fn as the node's draw handler,
// replacing (and releasing) an earlier one. A nil node registers nothing.
int lua_veng_gl_GLNode_registerScriptDrawHandler(lua_State* L) {
    auto* self = binding::ToluaArgs::method<GLNode>(L, "registerScriptDrawHandler")
                     .value_function()
                     .self_or_null<GLNode>();
    if (!self) return 0;
    ScriptHandlerMgr::of(L).setHandler(self, binding::tolua_handler(L, 2), veng::HANDLER_GL_DRAW);
    return 0;
}

// node:unregisterScriptDrawHandler(): drops the node's draw handler, if any.
int lua_veng_gl_GLNode_unregisterScriptDrawHandler(lua_State* L) {
    auto* self = binding::ToluaArgs::method<GLNode>(L, "unregisterScriptDrawHandler").self_or_null<GLNode>();
    ScriptHandlerMgr::of(L).dropHandler(self, veng::HANDLER_GL_DRAW);
    return 0;
}

// The state opener of the draw handler methods (the fields of glnode.bind):
// 0 for a null state, else 1.
int lua_veng_GLNode_add_methods(lua_State* L) {
    if (!L) return 0;
    lua_veng_gl_add_fields(L);
    return 1;
}

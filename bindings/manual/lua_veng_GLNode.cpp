#include "bindings/manual/lua_veng_GLNode.h"

#include <new>

#include <tolua++.h>

#include "bindings/lua_module_entries.h"
#include "bindings/manual/GLNode.h"
#include "bindings/manual/lua_veng_DrawPrimitives.h"
#include "bindings/manual/lua_veng_gl.h"
#include "engine/renderer/GLProgram.h"
#include "runtime/BindingFrame.h"
#include "runtime/ToluaStyle.h"
#include "runtime/tolua_fix.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

BINDING_LUA_CLASS(GLNode, "cc.GLNode", true);

namespace {
constexpr const char* kLuaClass = "cc.GLNode";
}

// cc.GLNode:create(): a new autoreleased node, pushed under "cc.GLNode"
// without an init; nothing when it cannot be allocated.
int lua_veng_GLNode_create(lua_State* L) {
    binding::ToluaArgs::static_call(L, kLuaClass, "create").check();
    auto* node = new (std::nothrow) GLNode();
    if (!node) return 0;
    node->autorelease();
    push_object_to_lua(L, kLuaClass, node);
    return 1;
}

// node:setShaderProgram(program): the program (nil gives none) becomes the
// node's; a nil or released node raises the self error.
int lua_veng_GLNode_setShaderProgram(lua_State* L) {
    GLNode* self =
        binding::ToluaArgs::method<GLNode>(L, "setShaderProgram").object("cc.GLProgram").self<GLNode>();
    self->setGLProgram(static_cast<veng::GLProgram*>(tolua_tousertype(L, 2, nullptr)));
    return 0;
}

// node:registerScriptDrawHandler(fn): files fn as the node's draw handler,
// replacing (and releasing) an earlier one. A nil node registers nothing.
int lua_veng_GLNode_registerScriptDrawHandler(lua_State* L) {
    binding::ToluaArgs::method<GLNode>(L, "registerScriptDrawHandler").value_function().check();
    auto* self = static_cast<GLNode*>(tolua_tousertype(L, 1, nullptr));
    if (!self) return 0;
    ScriptHandlerMgr::of(L).setHandler(self, LuaHandler::store(L, 2), veng::HANDLER_GL_DRAW);
    return 0;
}

// node:unregisterScriptDrawHandler(): drops the node's draw handler, if any.
int lua_veng_GLNode_unregisterScriptDrawHandler(lua_State* L) {
    binding::ToluaArgs::method<GLNode>(L, "unregisterScriptDrawHandler").check();
    auto* self = static_cast<GLNode*>(tolua_tousertype(L, 1, nullptr));
    ScriptHandlerMgr::of(L).dropHandler(self, veng::HANDLER_GL_DRAW);
    return 0;
}

// A node is freed by its last release: its parent, the running scene or a
// pending frame may still hold it, so the collector only checks its argument
// (a script calling it by hand on a live node must not free it).
int lua_veng_GLNode_collect(lua_State* L) {
    binding::collected_object(L, kLuaClass);
    return 0;
}

int lua_veng_gl_declare_types(lua_State* L) {
    tolua_usertype(L, kLuaClass);
    return 1;
}

int lua_veng_gl_define_classes(lua_State* L) {
    tolua_open(L);
    lua_veng_gl_declare_types(L);
    tolua_module(L, nullptr, 0);
    tolua_beginmodule(L, nullptr);
    tolua_module(L, "cc", 0);
    tolua_beginmodule(L, "cc");
    static const luaL_Reg methods[] = {{"create", lua_veng_GLNode_create},
                                       {"setShaderProgram", lua_veng_GLNode_setShaderProgram},
                                       {nullptr, nullptr}};
    binding::declare_class(L, "GLNode", kLuaClass, "cc.Node", lua_veng_GLNode_collect, methods);

    tolua_module(L, "DrawPrimitives", 0);
    tolua_beginmodule(L, "DrawPrimitives");
    lua_veng_DrawPrimitives_register(L);
    tolua_endmodule(L);
    tolua_endmodule(L);

    tolua_module(L, "gl", 0);
    tolua_beginmodule(L, "gl");
    lua_veng_gl_register(L);
    tolua_endmodule(L);
    tolua_endmodule(L);
    return 1;
}

int lua_veng_GLNode_add_methods(lua_State* L) {
    if (!L) return 0;
    lua_pushstring(L, kLuaClass);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "registerScriptDrawHandler");
        lua_pushcfunction(L, lua_veng_GLNode_registerScriptDrawHandler);
        lua_rawset(L, -3);
        lua_pushstring(L, "unregisterScriptDrawHandler");
        lua_pushcfunction(L, lua_veng_GLNode_unregisterScriptDrawHandler);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    return 1;
}

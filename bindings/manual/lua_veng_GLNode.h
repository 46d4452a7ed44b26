// The Lua class "cc.GLNode" and the registration that makes it together with
// the tables "cc.DrawPrimitives" and "gl".
#pragma once

#include <lua.hpp>

// Declares the usertype "cc.GLNode", then makes the class (base "cc.Node",
// "create" and "setShaderProgram"), the module "DrawPrimitives" inside "cc"
// and the global module "gl"; returns 1. The class is written into neither
// type-name map: "create" names it when it pushes a node.
int lua_veng_gl_define_classes(lua_State* L);
// Only declares the usertype "cc.GLNode" (lua_veng_gl_define_classes does
// it itself); returns 1.
int lua_veng_gl_declare_types(lua_State* L);
// Raw-sets "registerScriptDrawHandler" and "unregisterScriptDrawHandler" in
// the class table of "cc.GLNode" when the class is registered; returns 1
// (0 for a null state).
int lua_veng_GLNode_add_methods(lua_State* L);

int lua_veng_GLNode_create(lua_State* L);
int lua_veng_GLNode_setShaderProgram(lua_State* L);
int lua_veng_GLNode_registerScriptDrawHandler(lua_State* L);
int lua_veng_GLNode_unregisterScriptDrawHandler(lua_State* L);
// The class's collector: checks argument 1 and frees nothing (a node goes
// with its last release). tolua++ never runs it, as no GLNode userdata is
// marked for collection.
int lua_veng_GLNode_collect(lua_State* L);

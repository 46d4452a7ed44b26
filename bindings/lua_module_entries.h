// The registration entries of the engine modules.
//
// The script host runs the first group on every new state, in the order
// listed; the launch opens the second group after installing the script
// engine, in the order listed (module_openers.h holds both lists). Every
// entry takes the Lua state and leaves its stack as it found it; callers
// ignore the results.
#pragma once

struct lua_State;

// Run by LuaStack::openState, in this order (the module loader follows
// them).
int lua_veng_define_classes(lua_State* L);               // core module "cc", cc.utils, mat4_* / vec3_cross globals
int lua_veng_gl_define_classes(lua_State* L);            // cc.GLNode, "DrawPrimitives", "gl"
int lua_veng_add_manual(lua_State* L);                   // hand-written core methods
int lua_veng_experimental_define_classes(lua_State* L);  // "ccexp" TMX classes
int lua_veng_experimental_add_manual(lua_State* L);
int lua_veng_GLNode_add_methods(lua_State* L);      // cc.GLNode's draw handler methods
int lua_veng_physics_define_classes(lua_State* L);  // 2D physics
int lua_veng_physics_add_manual(lua_State* L);
int lua_veng_deprecated_define_classes(lua_State* L);  // compatibility globals
int lua_veng_deprecated_add_manual(lua_State* L);
int lua_veng_ScriptHandlerMgr_define_class(lua_State* L);  // the handler registry's class

// Opened by the launch, in this order.
int lua_veng_simpleaudio_open(lua_State* L);
int lua_veng_network_open(lua_State* L);
int lua_veng_builder_open(lua_State* L);
int lua_veng_studio_open(lua_State* L);
int lua_veng_ui_open(lua_State* L);
int lua_veng_extension_open(lua_State* L);
int lua_veng_spine_open(lua_State* L);
int lua_veng_3d_open(lua_State* L);
int lua_veng_audioengine_open(lua_State* L);
int lua_veng_physics3d_open(lua_State* L);
int lua_veng_navmesh_open(lua_State* L);

// The network module's generated registration, which lua_veng_network_open
// calls between its hand-written steps.
int lua_veng_network_define_classes(lua_State* L);

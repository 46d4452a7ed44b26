// The hand-written methods of cc.DrawNode (point lists and splines),
// cc.GLProgram (creation from two files, uniforms and attributes),
// cc.GLProgramState (vertex attribute pointers) and cc.GLView (the active
// touches). lua_veng_add_manual installs them in the class tables.
//
// Each tests self (a live object of its class, else the self error) and its
// argument count, then reads loosely: an argument that does not read gives
// no result, except where a method raises its own message.
#pragma once

#include <lua.hpp>

int lua_veng_DrawNode_drawPoints(lua_State* L);
int lua_veng_DrawNode_drawPoly(lua_State* L);
int lua_veng_DrawNode_drawSolidPoly(lua_State* L);
int lua_veng_DrawNode_drawPolygon(lua_State* L);
int lua_veng_DrawNode_drawCardinalSpline(lua_State* L);
int lua_veng_DrawNode_drawCatmullRom(lua_State* L);

int lua_veng_GLProgram_create(lua_State* L);
int lua_veng_GLProgram_getProgram(lua_State* L);
int lua_veng_GLProgram_setUniformLocationF32(lua_State* L);
int lua_veng_GLProgram_getUniform(lua_State* L);
int lua_veng_GLProgram_getVertexAttrib(lua_State* L);

int lua_veng_GLProgramState_setVertexAttribPointer(lua_State* L);

int lua_veng_GLView_getAllTouches(lua_State* L);

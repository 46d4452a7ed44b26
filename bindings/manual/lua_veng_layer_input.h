// The older, layer-centred input of "cc.Layer": a layer switches its touch,
// keyboard and accelerometer input on and off and files one Lua function
// for each (handler kinds 4, 5 and 6). The layer builds its own listeners;
// its input state lives in its user object, a string-keyed __Dictionary.
// lua_veng_add_manual adds the methods to "cc.Layer".
#pragma once

struct lua_State;

// layer:registerScriptTouchHandler(function [, isMultiTouches [, priority
// [, swallowTouches]]]) and the other handler pairs.
int lua_veng_Layer_registerScriptTouchHandler(lua_State* L);
int lua_veng_Layer_unregisterScriptTouchHandler(lua_State* L);
int lua_veng_Layer_registerScriptKeypadHandler(lua_State* L);
int lua_veng_Layer_unregisterScriptKeypadHandler(lua_State* L);
int lua_veng_Layer_registerScriptAccelerateHandler(lua_State* L);
int lua_veng_Layer_unregisterScriptAccelerateHandler(lua_State* L);

// The input switches. A getter on a layer that never used them answers
// nothing at all.
int lua_veng_Layer_setTouchEnabled(lua_State* L);
int lua_veng_Layer_isTouchEnabled(lua_State* L);
int lua_veng_Layer_setTouchMode(lua_State* L);
int lua_veng_Layer_getTouchMode(lua_State* L);
int lua_veng_Layer_setSwallowsTouches(lua_State* L);
int lua_veng_Layer_isSwallowsTouches(lua_State* L);
int lua_veng_Layer_setKeyboardEnabled(lua_State* L);
int lua_veng_Layer_isKeyboardEnabled(lua_State* L);
int lua_veng_Layer_setAccelerometerEnabled(lua_State* L);
int lua_veng_Layer_isAccelerometerEnabled(lua_State* L);
int lua_veng_Layer_setAccelerometerInterval(lua_State* L);

// The engine's event listeners with Lua callbacks: "create", and where a
// listener has several callbacks "registerScriptHandler" and "clone", of the
// touch, keyboard and mouse listeners; "create" of the acceleration and
// custom listeners. Each callback forwards to the script engine's
// dispatchHandlerEvent under its handler kind, with the listener as owner.
// lua_veng_add_manual adds them to their classes.
#pragma once

struct lua_State;

int lua_veng_EventListenerKeyboard_create(lua_State* L);
int lua_veng_EventListenerKeyboard_registerScriptHandler(lua_State* L);
int lua_veng_EventListenerKeyboard_clone(lua_State* L);

int lua_veng_EventListenerTouchOneByOne_create(lua_State* L);
int lua_veng_EventListenerTouchOneByOne_registerScriptHandler(lua_State* L);
int lua_veng_EventListenerTouchOneByOne_clone(lua_State* L);

int lua_veng_EventListenerTouchAllAtOnce_create(lua_State* L);
int lua_veng_EventListenerTouchAllAtOnce_registerScriptHandler(lua_State* L);
int lua_veng_EventListenerTouchAllAtOnce_clone(lua_State* L);

int lua_veng_EventListenerMouse_create(lua_State* L);
int lua_veng_EventListenerMouse_registerScriptHandler(lua_State* L);
int lua_veng_EventListenerMouse_clone(lua_State* L);

// cc.EventListenerCustom:create(event name, function).
int lua_veng_EventListenerCustom_create(lua_State* L);
// cc.EventListenerAcceleration:create(function).
int lua_veng_EventListenerAcceleration_create(lua_State* L);

// The classic script callbacks of the core classes, as methods that take a
// Lua function: node events and per-frame updates of "cc.Node", scheduler
// timers of "cc.Scheduler", taps of "cc.MenuItem" and the function of a
// "cc.CallFunc" action. lua_veng_add_manual adds them to their classes.
#pragma once

struct lua_State;

// node:registerScriptHandler(function) / node:unregisterScriptHandler():
// the node's events reach the function as "enter", "exit", ...
int lua_veng_Node_registerScriptHandler(lua_State* L);
int lua_veng_Node_unregisterScriptHandler(lua_State* L);
// node:scheduleUpdateWithPriorityLua(function, priority) / node:unscheduleUpdate().
int lua_veng_Node_scheduleUpdateWithPriorityLua(lua_State* L);
int lua_veng_Node_unscheduleUpdate(lua_State* L);

// scheduler:scheduleScriptFunc(function, interval, paused) -> entry id;
// scheduler:unscheduleScriptEntry(entry id).
int lua_veng_Scheduler_scheduleScriptFunc(lua_State* L);
int lua_veng_Scheduler_unscheduleScriptEntry(lua_State* L);

// item:registerScriptTapHandler(function) / item:unregisterScriptTapHandler():
// a tap reaches the function with the item's tag and the item.
int lua_veng_MenuItem_registerScriptTapHandler(lua_State* L);
int lua_veng_MenuItem_unregisterScriptTapHandler(lua_State* L);

// cc.CallFunc:create(function [, extra value]) -> a call-function action.
int lua_veng_CallFunc_create(lua_State* L);

// Scheduling Lua functions on the engine's scheduler: the methods of
// "cc.Scheduler" that take a Lua function, added to the registered class.
#pragma once

struct lua_State;

// Adds "scheduleScriptFunc" and "unscheduleScriptEntry" to the class table of
// "cc.Scheduler"; does nothing when the class is not registered in this state.
void lua_veng_Scheduler_add_methods(lua_State* L);

int lua_veng_Scheduler_scheduleScriptFunc(lua_State* L);
int lua_veng_Scheduler_unscheduleScriptEntry(lua_State* L);

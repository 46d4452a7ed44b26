// What LuaEngine does with the engine's script event records (node events,
// menu taps, call-function actions, schedule ticks, touches, keypad,
// accelerometer, control and named events), its ticks, named events and
// notifications. `engineState` is the engine's state, whose functions the
// ids the engine holds name. Each answers the called function's first result
// as an integer, 0 when nothing was called.
#pragma once

namespace veng {
class Ref;
class __NotificationCenter;
struct ScriptEventRecord;
}  // namespace veng

struct lua_State;

int deliver_script_event(lua_State* engineState, const veng::ScriptEventRecord& record);
int deliver_tick(lua_State* engineState, int functionId, float elapsed);
int deliver_named_event(lua_State* engineState, int functionId, const char* name, veng::Ref* object,
                        const char* luaClassName);
int deliver_notification(lua_State* engineState, veng::__NotificationCenter* centre, const char* name);

#include "bindings/manual/lua_veng_Scheduler_manual.h"

#include <tolua++.h>

#include "bindings/auto/core/scheduler.h"
#include "bindings/runtime/HandWritten.h"
#include "engine/base/Scheduler.h"
#include "script/conversions/NumberNarrowing.h"

// scheduler:scheduleScriptFunc(function, interval, paused) -> entry id.
// The function id is handed to the scheduler, which owns it from then on; a
// value that is not a function gives id 0, which schedules nothing.
int lua_veng_Scheduler_scheduleScriptFunc(lua_State* L) {
    static constexpr binding::Binding b{"cc.Scheduler:scheduleScriptFunc",
                                        "lua_veng_Scheduler_scheduleScriptFunc", binding::Form::HandWritten,
                                        true, 3};
    // Self is tested as in the generated methods, so a foreign or released
    // object never reaches the engine.
    veng::Scheduler* self = binding::checked_self<veng::Scheduler>(L, b);
    binding::check_count(L, b);
    const int handler = LuaHandler::store(L, 2).release();
    const float interval = luaconv::to_float(lua_tonumber(L, 3));
    const bool paused = lua_toboolean(L, 4) != 0;
    const unsigned int entry = self->scheduleScriptFunc(static_cast<unsigned int>(handler), interval, paused);
    lua_pushnumber(L, static_cast<lua_Number>(entry));
    return 1;
}

// scheduler:unscheduleScriptEntry(entryId): the id's low 32 bits after
// truncation, as the entry ids are unsigned 32-bit numbers.
int lua_veng_Scheduler_unscheduleScriptEntry(lua_State* L) {
    static constexpr binding::Binding b{"cc.Scheduler:unscheduleScriptEntry",
                                        "lua_veng_Scheduler_unscheduleScriptEntry",
                                        binding::Form::HandWritten, true, 1};
    veng::Scheduler* self = binding::checked_self<veng::Scheduler>(L, b);
    binding::check_count(L, b);
    self->unscheduleScriptEntry(luaconv::to_uint32(lua_tonumber(L, 2)));
    return 0;
}

void lua_veng_Scheduler_add_methods(lua_State* L) {
    lua_pushstring(L, "cc.Scheduler");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "scheduleScriptFunc");
        lua_pushcfunction(L, lua_veng_Scheduler_scheduleScriptFunc);
        lua_rawset(L, -3);
        lua_pushstring(L, "unscheduleScriptEntry");
        lua_pushcfunction(L, lua_veng_Scheduler_unscheduleScriptEntry);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

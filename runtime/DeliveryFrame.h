// The frame every delivery of an event to a script is called in: the
// deliveries' message handler, then the function stored under an id. The
// runtime keeps the two registry slots it reads (the handler, and the name of
// the scripts' own handler kept as a Lua string); the host asks for them once
// when it opens a state and reads them on each delivery.
#pragma once

#include <lua.hpp>

#include "runtime/LuaRuntime.h"
#include "runtime/tolua_fix.h"

// Makes L's slots in a state whose base library is open and in which no
// script has run yet; a later call answers the same slots. `reportUnhandled`
// receives an error (its one argument) when the scripts have no handler.
DeliverySlots open_delivery_slots(lua_State* L, lua_CFunction reportUnhandled);

// Pushes the scripts' message handler when "__G__TRACKBACK__" is a function.
// The read is raw, and made on every call, so a script that replaces it is
// heard at once: it runs outside any protected call, where an erroring
// __index on the globals (a "strict" module) would abort the process.
inline bool push_script_traceback(lua_State* L, int tracebackName) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackName);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_type(L, -1) == LUA_TFUNCTION) return true;
    lua_pop(L, 1);
    return false;
}

// A delivery's frame: the message handler, then the function stored under
// the id (nil when it holds none), each one registry read.
inline void push_delivery_frame(lua_State* L, int messageHandler, int functionId) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, messageHandler);
    toluafix_push_stored_function(L, functionId);
}

// Whether the frame's function slot, at `index`, holds a function. The
// functions' slots hold functions or nothing, so a value's truth tells, and
// costs less to ask than its type.
inline bool delivery_function_found(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }

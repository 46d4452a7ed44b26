// The frame a stored function is called in: the deliveries' message handler,
// then the function stored under an id, then its arguments (LuaDelivery,
// runtime/LuaHandler.h).
//
// The runtime keeps the two registry slots a delivery reads (the message
// handler, and the name of the scripts' own handler kept as a Lua string)
// with the state's link; the host asks for them once when it opens a state.
#pragma once

#include <lua.hpp>

#include "runtime/LuaRuntime.h"
#include "runtime/conversions/NumberNarrowing.h"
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

// The integer a call answers for its first result, at `index`: a number
// (or a string that is one) as a 32-bit integer, a boolean as 1 or 0,
// anything else 0.
inline int delivery_result(lua_State* L, int index) {
    // Most handlers return a number or nothing: one type test settles them.
    switch (lua_type(L, index)) {
        case LUA_TNUMBER:
            return luaconv::to_int32(lua_tonumber(L, index));
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) ? 1 : 0;
        case LUA_TSTRING:
            return lua_isnumber(L, index) ? luaconv::to_int32(lua_tonumber(L, index)) : 0;
        default:
            return 0;
    }
}

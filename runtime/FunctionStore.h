// Function ids: a Lua function stored in the registry table
// "toluafix_refid_function_mapping" under a positive id. Ids come from one
// process-wide counter starting at 1 and are never reused; 0 means none.
// The registry itself also holds each stored function, under its id negated
// (a key luaL_ref never hands out), so that a delivery reaches the function
// with one read; storing and releasing keep the two in step.
#pragma once

#include <tolua++.h>

// Stores the function at `index` under a new function id and returns it; 0
// when the value is not a function. The value stays on the stack.
int toluafix_store_function(lua_State* L, int index, int unused = 0);

// Pushes the value stored under `functionId` (nil when none).
void toluafix_push_function(lua_State* L, int functionId);

// The registry key of the function stored under a positive id.
inline int toluafix_function_key(int functionId) { return -functionId; }
// toluafix_push_function for the delivery paths, where it folds into its
// caller. An id of 0 or below names nothing, and never a luaL_ref slot.
inline void toluafix_push_stored_function(lua_State* L, int functionId) {
    if (functionId > 0)
        lua_rawgeti(L, LUA_REGISTRYINDEX, toluafix_function_key(functionId));
    else
        lua_pushnil(L);
}
// Forgets the function stored under `functionId`.
void toluafix_release_function(lua_State* L, int functionId);

// 1 when `index` lies within the stack and holds a function; otherwise 0 with
// `err` naming the index and the type text "[not function]".
int toluafix_check_function(lua_State* L, int index, const char* typeName, int def, tolua_Error* err);

// The last function id handed out (0 before the first).
int toluafix_last_function_id();

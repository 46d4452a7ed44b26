// tolua++ with the script host's additions: the registry table
// "tolua_value_root" and the rooted usertype push, tolua.isnull,
// tolua.getcfunction and tolua.iskindof, and the checked tolua.inherit and
// tolua.cast (ClassEvents.h) with the peer mirror and the tolua.setpeer
// that keeps it (TwinMetatables.h).
#pragma once

#include <tolua++.h>

// Runs tolua++'s opener and adds what the host builds on top of it. Safe to
// call more than once.
void toluafix_open_tolua(lua_State* L);

// tolua++'s usertype push; with `rooted` set the userdata is also kept in
// "tolua_value_root". A null pointer or an unknown class pushes nil.
void tolua_push_usertype_ex(lua_State* L, void* value, const char* typeName, int rooted);
inline void tolua_push_usertype_rooted(lua_State* L, void* value, const char* typeName) {
    tolua_push_usertype_ex(L, value, typeName, 1);
}

// Stores the value on top of the stack in "tolua_value_root" under `ptr` and
// pops it.
void tolua_root_add(lua_State* L, void* ptr);
// Drops `ptr` from "tolua_value_root".
void tolua_root_remove(lua_State* L, void* ptr);

// Clears the entry of `object` (a light userdata key) in the table on top of
// the stack, when it is a table, and pops it.
void toluafix_clear_pointer_entry(lua_State* L, void* object);

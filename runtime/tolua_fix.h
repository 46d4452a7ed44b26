// Integer identities between Lua and native code, built on tolua++.
//
// Function ids: a Lua function stored in the registry table
// "toluafix_refid_function_mapping" under a positive id. Ids come from one
// process-wide counter starting at 1 and are never reused; 0 means none.
// The registry itself also holds each stored function, under its id negated
// (a key luaL_ref never hands out), so that a delivery reaches the function
// with one read; storing and releasing keep the two in step.
//
// Object ids: an engine object pushed to Lua is recorded under its object id
// in "toluafix_refid_ptr_mapping" (native pointer) and
// "toluafix_refid_type_mapping" (Lua class). Its userdata is kept alive by
// "tolua_value_root" until the engine reports the object gone; then the
// userdata's pointer is set to null, so tolua.isnull answers true.
#pragma once

#include <tolua++.h>

namespace veng {
class Ref;
}

// Creates the three "toluafix_" registry tables, each empty.
void toluafix_open_maps(lua_State* L);

// Runs tolua++'s opener and adds what the script host builds on top of it:
// the registry table "tolua_value_root", tolua.isnull, tolua.getcfunction
// and tolua.iskindof, checked tolua.inherit and tolua.cast (a cast gives nil
// unless the object truly is of the named class or one derived from it),
// and the peer mirror (toluafix_push_peer_index) with a
// tolua.setpeer that keeps it. Safe to call more than once.
void toluafix_open_tolua(lua_State* L);

// Pushes `object` under its most derived registered Lua class (`typeName` as
// the default) and returns 0; pushes nil and returns -1 when the object or
// `luaId` is null, or when the class is not registered. The first push copies
// `objectId` into *luaId and records the object in the maps (also for an
// unregistered class). The object is not retained. Exactly one value is
// pushed in every case.
int toluafix_push_ref_object(lua_State* L, int objectId, int* luaId, veng::Ref* object, const char* typeName);

// Forgets the object recorded under `luaId`: 0 done; -1 id 0 or no class
// recorded; -2 no entry; -3 never boxed.
int toluafix_remove_ref_object(lua_State* L, int luaId);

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

// Pushes the table that mirrors every object's peer (tolua.setpeer) where
// Lua code can read it fast: peers[userdata] = peer, weak both ways, kept in
// step by tolua.setpeer and by object removal. Returns false (pushing
// nothing) in a state that toluafix_open_tolua did not open.
bool toluafix_push_peer_index(lua_State* L);

// Objects without peer fields whose class (and bases) have no C variables
// use a twin of their class's metatable whose __index is the class table, so
// a method is found as in a table; an object gets its class's own metatable,
// whose __index reads its peer, when it gets a peer, and the twin again when
// it loses it. Type tests and type names take the twin for the class. New
// objects pushed by tolua_push_usertype_ex start in the twin.
//
// Gives the object at `index` the metatable its peer calls for (anything
// else is left alone).
void toluafix_match_metatable(lua_State* L, int index);
// Pushes the twin of class `luaClass` once made (nil before, and for a class
// that has none).
void toluafix_push_direct_metatable(lua_State* L, const char* luaClass);

// Puts checked entries in place of the library's handlers of __index,
// __newindex and __gc in every class metatable of the state (or in the class
// `luaClass` and its const twin): called directly with arguments Lua never
// passes, the library's read outside the stack or through a non-object;
// the checked ones raise a Lua error instead, and otherwise behave as the
// library's. __newindex also stores a value assigned to a class table in
// that table (the library would recurse without end), and keeps the peer
// mirror in step with the peer the library makes on an object's first field.
// Safe to call again; classes already checked are left alone.
void toluafix_guard_classes(lua_State* L);
void toluafix_guard_class(lua_State* L, const char* luaClass);

// The last function id handed out (0 before the first).
int toluafix_last_function_id();

// The tolua additions, exposed for registration code that builds its own
// tolua table.
int tolua_fn_isnull(lua_State* L);
int tolua_fn_getcfunction(lua_State* L);
int tolua_fn_iskindof(lua_State* L);

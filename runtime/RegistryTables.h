// The registry tables that the reference maps, the twin metatables, the
// checked class events and the tolua additions keep, and how they reach them.
//
// The tables read on every object push and handler call are also kept under
// an integer reference (LuaRuntime::hostRefs), which Lua finds in the
// registry's array part without hashing a key. The names stay, for the
// library and for scripts. A key is one of the names below, compared by
// address. What every object push reads is written in this header, so that
// it folds into the push.
#pragma once

#include <tolua++.h>

#include "runtime/LuaRuntime.h"

namespace registry_tables {

inline constexpr char kPtrMapping[] = "toluafix_refid_ptr_mapping";
inline constexpr char kTypeMapping[] = "toluafix_refid_type_mapping";
inline constexpr char kFunctionMapping[] = "toluafix_refid_function_mapping";
inline constexpr char kValueRoot[] = "tolua_value_root";
inline constexpr char kBox[] = "tolua_ubox";
inline constexpr char kSuper[] = "tolua_super";
inline constexpr char kPeerIndex[] = "toluafix_peer_index";
inline constexpr char kDirectMetatables[] = "toluafix_direct_metatables";
inline constexpr char kDirectClasses[] = "toluafix_direct_classes";
// The class every other class ends in, where the library keeps its
// handlers of the class events.
inline constexpr char kCommonClass[] = "tolua_commonclass";

// Lua 5.1 has no lua_absindex.
inline int lua_absindex_compat(lua_State* L, int index) {
    return (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
}

// The tables that have an integer reference of their own, and the
// reference after theirs: the interned key "tolua_ubox".
inline constexpr const char* kAliased[] = {kPtrMapping, kFunctionMapping,  kValueRoot,    kBox,
                                           kSuper,      kDirectMetatables, kDirectClasses};
inline constexpr int kAliasCount = sizeof kAliased / sizeof *kAliased;
inline constexpr int kBoxKey = kAliasCount;
static_assert(kBoxKey < LuaRuntime::kHostRefs, "one reference each");

// The reference slot of `key` in L's state; null for a table without one.
inline int* aliasOf(lua_State* L, const char* key) {
    for (int i = 0; i < kAliasCount; ++i)
        if (key == kAliased[i]) return &LuaRuntime::of(L).hostRefs[i];
    return nullptr;
}

// pushRegistryTable for a table not yet read through its alias.
bool pushRegistryTableByName(lua_State* L, const char* key, int* alias);

// Pushes the registry's value under `key`; true when it is a table. The
// object push and the deliveries come here: the common case is written out
// where it is used.
inline bool pushRegistryTable(lua_State* L, const char* key) {
    int* alias = aliasOf(L, key);
    if (alias && *alias != LUA_NOREF) {
        // Only ever set to a table.
        lua_rawgeti(L, LUA_REGISTRYINDEX, *alias);
        return true;
    }
    return pushRegistryTableByName(L, key, alias);
}
// Stores the table on top under `key` (and its alias) and pops it.
void setRegistryTable(lua_State* L, const char* key);
// Stores a new empty table under `key`.
void createRegistryTable(lua_State* L, const char* key);

// Pushes the root table, creating it when a state was opened by plain
// tolua_open without the script host's additions.
void pushValueRoot(lua_State* L);

// With a class metatable on top, pushes the box table the class's userdata
// live in: the metatable's own, else tolua++'s global one.
inline void pushClassBoxTable(lua_State* L) {
    int& key = LuaRuntime::of(L).hostRefs[kBoxKey];
    if (key == LUA_NOREF) {
        lua_pushstring(L, kBox);
        key = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, key);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    pushRegistryTable(L, kBox);
}
// As pushClassBoxTable, with a class metatable or nil on top.
void pushBoxTable(lua_State* L);

// pushClassMetatable for a class not yet kept in `kept`.
bool pushClassMetatableByName(lua_State* L, const char* luaClass, LuaClassRef& kept);

// Pushes the metatable of the class `luaClass` and returns true; pushes what
// the registry holds under the name instead (nil for a class never
// registered) and returns false. The metatable found is kept for the next
// push (LuaClassRef).
inline bool pushClassMetatable(lua_State* L, const char* luaClass) {
    LuaClassRef& kept = LuaRuntime::of(L).classRef(luaClass);
    if (kept.holds(luaClass)) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, kept.ref);
        return true;
    }
    return pushClassMetatableByName(L, luaClass, kept);
}

// True when the class `typeName` is listed among the bases of the metatable
// at `mtIndex` (tolua++ keeps tolua_super[metatable] = {base = true, ...}).
bool isListedBase(lua_State* L, int mtIndex, const char* typeName);

// Replaces tolua.<name> by `checked`, with the library's function as its
// upvalue; true when it did, false (doing nothing) when the library's is
// missing or already replaced.
bool replaceToluaFunction(lua_State* L, const char* name, lua_CFunction checked);

// Calls the library's function (upvalue 1 of the running C function) with
// copies of the arguments, so they stay where they are; its results end up
// on top.
int callLibraryFunction(lua_State* L, int results);

}  // namespace registry_tables

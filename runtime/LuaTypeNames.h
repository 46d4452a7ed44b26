// The two maps from native classes to Lua class names, one pair per Lua
// state (kept in the state's LuaRuntime record).
//
// luaTypeByRttiName(L): run-time type name of a native class -> Lua class
// name ("cc.Sprite"). Object pushes consult it so an object reaches Lua under
// its most derived registered class. A state starts with it empty; its
// class registrations fill it.
// luaTypeByClassName(L): plain registered name ("Node") -> Lua class name
// ("cc.Node"). Only the compatibility tolua.cast reads it.
//
// Both are used from the main thread only.
#pragma once

#include <type_traits>
#include <typeinfo>

#include "runtime/LuaTypeNameMap.h"

struct lua_State;

LuaTypeNameMap& luaTypeByRttiName(lua_State* L);
LuaTypeNameMap& luaTypeByClassName(lua_State* L);

// The key under which native class T is recorded. A class without virtual
// functions carries no dynamic type, so its own static name is the key.
template <class T>
inline const char* lua_rtti_name_of(const T* object) {
    if constexpr (std::is_polymorphic<T>::value)
        return typeid(*object).name();
    else
        return typeid(T).name();
}

// Finds the Lua class recorded under a run-time type name; null when absent.
// `rttiName` must be a type_info's own name() pointer (answers are cached by
// that address). The result points into the map: use it at once.
const char* lua_type_name_for_rtti(lua_State* L, const char* rttiName);

// The Lua class name to push `object` under: its dynamic (most derived) class
// when that is recorded, else `defaultName`. Null for a null object.
template <class T>
inline const char* lookup_lua_type_name(lua_State* L, const T* object, const char* defaultName) {
    if (!object) return nullptr;
    const char* found = lua_type_name_for_rtti(L, lua_rtti_name_of(object));
    return found ? found : defaultName;
}

// What a class registration does once it has declared its class: records the
// native class T in both maps of L's state. A plain name registered twice
// keeps the last.
template <class T>
inline void record_lua_type(lua_State* L, const char* plainName, const char* luaTypeName) {
    luaTypeByRttiName(L)[typeid(T).name()] = luaTypeName;
    luaTypeByClassName(L)[plainName] = luaTypeName;
}

// The same for the registrations that write the run-time map only.
template <class T>
inline void record_lua_rtti_type(lua_State* L, const char* luaTypeName) {
    luaTypeByRttiName(L)[typeid(T).name()] = luaTypeName;
}

#pragma once
// The per-class object functions every binding uses to hand native objects to
// Lua and take them back: one template per operation, instantiated for each
// class the bindings convert.
//
// None of them reports an error or raises a Lua error: a reader returns
// false and the calling binding raises the error in its own words. Readers
// leave the stack as they found it. Pushers push exactly one value.

#include <string>
#include <type_traits>

#include <tolua++.h>

#include "engine/base/Map.h"
#include "engine/base/Ref.h"
#include "engine/base/Vector.h"
#include "runtime/CallHolds.h"
#include "runtime/LuaClass.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/conversions/LuaSlots.h"
#include "runtime/tolua_fix.h"

// True when the slot holds nil, or a usertype of class `type` or of a class
// that has `type` among its bases, or (allowAbsent non-zero) when the index
// lies past the top of the stack. Records no error details. The bindings and
// the object readers pass allowAbsent 0.
bool check_lua_usertype(lua_State* L, int lo, const char* type, int allowAbsent);

namespace luaconv {

// The Lua class every engine object's class derives from. A userdata of this
// class (or a subclass) is known to hold a veng::Ref pointer.
constexpr const char* kRefLuaClass = "cc.Ref";

// The engine object held by the userdata at `idx` when it is an object of
// element class T; null for anything else: not a full userdata (a light
// userdata holds no object pointer), not a "cc.Ref" usertype, an object
// already gone, or an object of another class. idx must be absolute:
// tolua++'s type test misreads a relative index once it has pushed.
template <class T>
T* ref_element_at(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TUSERDATA) return nullptr;
    tolua_Error err;
    if (!tolua_isusertype(L, idx, kRefLuaClass, 0, &err)) return nullptr;
    void* ptr = tolua_tousertype(L, idx, nullptr);
    if (!ptr) return nullptr;
    return dynamic_cast<T*>(static_cast<veng::Ref*>(ptr));
}

// Whether a Lua class of that name was declared to tolua++ in this state.
inline bool is_declared_class(lua_State* L, const char* luaType) {
    luaL_getmetatable(L, luaType);
    const bool declared = lua_istable(L, -1);
    lua_pop(L, 1);
    return declared;
}

// Pushes an engine object under an already resolved Lua class. Returns
// whether its userdata was pushed; otherwise (a class not declared in this
// state) the stack is as it was.
inline bool push_ref_under(lua_State* L, veng::Ref* object, const char* luaType) {
    const int top = lua_gettop(L);
    toluafix_push_ref_object(L, static_cast<int>(object->_ID), &object->_luaID, object, luaType);
    if (lua_gettop(L) == top + 1 && lua_type(L, -1) == LUA_TUSERDATA) return true;
    lua_settop(L, top);
    return false;
}

}  // namespace luaconv

// Pushes one object: nil for a null pointer. An engine object (derived from
// Ref) goes by its object id, rooted, under its most derived registered class
// with `luaType` as the default; any other object is a plain tolua++ usertype
// under the name lookup_lua_type_name gives. The object is not retained.
// When the class was never declared to Lua, nil is pushed, so a binding that
// returns one result never returns a stray stack slot instead.
template <class T>
void push_object_to_lua(lua_State* L, const char* luaType, const T* object) {
    if (!L) return;
    T* obj = const_cast<T*>(object);
    if (!obj) {
        lua_pushnil(L);
        return;
    }
    const int top = lua_gettop(L);
    if constexpr (std::is_base_of<veng::Ref, T>::value) {
        toluafix_push_ref_object(L, static_cast<int>(obj->_ID), &obj->_luaID, obj, luaType);
    } else {
        // tolua++ reads the class's metatable without testing that it
        // exists, so a class never declared to Lua must not reach it.
        const char* name = lookup_lua_type_name(L, object, luaType);
        if (name && luaconv::is_declared_class(L, name)) tolua_pushusertype(L, static_cast<void*>(obj), name);
    }
    if (lua_gettop(L) != top + 1) {
        lua_settop(L, top);
        lua_pushnil(L);
    }
}

// Reads one object argument. False for a null state or out pointer, an index
// past the top, or a value that is neither nil nor an object of `luaType`
// (or a subclass). On success *outValue is the native pointer, null for nil;
// on failure it is left untouched.
template <class T>
bool read_usertype_from_lua(lua_State* L, int lo, const char* luaType, T** outValue,
                            const char* funcName = nullptr) {
    (void)funcName;
    const int idx = (L && outValue) ? luaconv::absolute_slot(L, lo) : 0;
    if (idx == 0 || !check_lua_usertype(L, idx, luaType, 0)) return false;
    *outValue = static_cast<T*>(tolua_tousertype(L, idx, nullptr));
    return true;
}

// Takes the engine object at `lo` out of the table, array or record being
// read: true for nil or an object of T's Lua class (or a class derived from
// it), and then *outValue is the object (null for nil), held by `holds` from
// now on; false for any other value, *outValue untouched. Every reader that
// takes objects out of what it reads takes them here, so that no script the
// rest of the reading runs (a metamethod of a later field or item) frees one
// before the call is over.
template <class T>
bool take_object_from_lua(lua_State* L, int lo, T** outValue, binding::ReadHolds& holds) {
    if (!read_usertype_from_lua(L, lo, binding::LuaClass<T>::name, outValue)) return false;
    holds.hold(*outValue);
    return true;
}

// Appends items 1 to #t of the array table at `lo` to `outValue`, which
// retains each. Only objects of the element class T become elements: other
// values, plain usertypes, light userdata, objects of other classes and
// objects already gone are skipped. The vector's reference holds each item
// from its read on, through the reads of the later ones. False for a null
// state or vector or a value that is no table.
template <class T>
bool read_ref_vector_from_lua(lua_State* L, int lo, veng::Vector<T*>* outValue,
                              const char* funcName = nullptr) {
    (void)funcName;
    const int t = (L && outValue) ? luaconv::table_slot(L, lo) : 0;
    if (t == 0) return false;
    const int n = static_cast<int>(lua_objlen(L, t));
    for (int i = 1; i <= n; ++i) {
        lua_pushinteger(L, i);
        lua_gettable(L, t);
        if (T* item = luaconv::ref_element_at<T>(L, lua_gettop(L))) outValue->pushBack(item);
        lua_pop(L, 1);
    }
    return true;
}

// Pushes a new array table of the vector's objects, each under its most
// derived registered class. Null items and items whose class is not
// registered are left out without using an index. Items are not retained.
template <class T>
void push_ref_vector_to_lua(lua_State* L, const veng::Vector<T*>& inValue) {
    if (!L) return;
    lua_createtable(L, static_cast<int>(inValue.size()), 0);
    int next = 1;
    for (T* item : inValue) {
        if (!item) continue;
        const char* luaType = lua_type_name_for_rtti(L, lua_rtti_name_of(item));
        if (!luaType || !luaconv::push_ref_under(L, item, luaType)) continue;
        lua_rawseti(L, -2, next++);
    }
}

// Pushes a new table keyed by the map's texts, with the same rules for the
// objects as push_ref_vector_to_lua.
template <class T>
void push_ref_map_to_lua(lua_State* L, const veng::Map<std::string, T*>& inValue) {
    if (!L) return;
    lua_createtable(L, 0, static_cast<int>(inValue.size()));
    for (const auto& entry : inValue) {
        T* item = entry.second;
        if (!item) continue;
        const char* luaType = lua_type_name_for_rtti(L, lua_rtti_name_of(item));
        if (!luaType) continue;
        lua_pushlstring(L, entry.first.data(), entry.first.size());
        if (!luaconv::push_ref_under(L, item, luaType)) {
            lua_pop(L, 1);
            continue;
        }
        lua_rawset(L, -3);
    }
}

// Appends the object arguments in stack slots 2 to argc + 1 to `outValue`,
// which retains each. Values that are not userdata are skipped; a userdata
// that is not a "cc.Ref" object (a plain usertype, a light userdata) fails the
// read, keeping what was appended before. Objects already gone and objects of
// another class than T are skipped. False for a null state or vector or a
// count of 0; a negative count reads nothing and gives true.
template <class T>
bool read_args_as_ref_vector(lua_State* L, int argc, veng::Vector<T*>* outValue) {
    if (!L || !outValue || argc == 0) return false;
    for (int i = 2; i <= argc + 1; ++i) {
        const int type = lua_type(L, i);
        if (type != LUA_TUSERDATA && type != LUA_TLIGHTUSERDATA) continue;
        tolua_Error err;
        if (type == LUA_TLIGHTUSERDATA || !tolua_isusertype(L, i, luaconv::kRefLuaClass, 0, &err))
            return false;
        if (T* item = luaconv::ref_element_at<T>(L, i)) outValue->pushBack(item);
    }
    return true;
}

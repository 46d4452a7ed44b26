// The self test of a method binding: argument 1 is a live object of the
// binding's Lua class or of a class derived from it. The test compares
// metatables before it walks the bases, and each state keeps, per class, the
// metatables it has accepted, so that most calls pay for one comparison.
#pragma once

#include <lua.hpp>

#include "runtime/LuaClass.h"
#include "runtime/LuaRuntime.h"

namespace binding {

// The native pointer of argument 1 when it is a live object of `luaClass` or
// of a class derived from it; null otherwise. The stack is left as found.
void* self_pointer(lua_State* L, const char* luaClass);

// What the self test leaves on the stack when it passes.
enum class SelfLeaves : unsigned char {
    Nothing,   // the stack as found
    OneValue,  // one value above the arguments (the frame's methods, see method)
};

// The self test as self_pointer, keeping in `cache` the metatables it
// accepted; `generation` is the state's count of declarations.
void* self_pointer_cached(lua_State* L, const char* luaClass, LuaSelfCache& cache, unsigned generation,
                          SelfLeaves leaves = SelfLeaves::Nothing);

// Where each state keeps the self cache of T's class.
template <class T>
inline const unsigned self_cache_index = LuaRuntime::newClassIndex();

// Tells L's state that a class was declared: the metatables its self tests
// cached are looked up again.
inline void class_declared(lua_State* L) { LuaRuntime::of(L).classDeclared(); }

// Fast path of the self test: one metatable comparison in the common case,
// against what this state's bindings of the class have accepted before.
template <class T, SelfLeaves Leaves = SelfLeaves::Nothing>
inline T* self_of(lua_State* L) {
    LuaRuntime& runtime = LuaRuntime::of(L);
    LuaSelfCache& cache = runtime.selfCache(self_cache_index<T>);
    const unsigned generation = runtime.declarations();
    if (cache.generation == generation && lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
        const void* mt = lua_topointer(L, -1);
        const bool accepted = mt == cache.direct || mt == cache.exact || mt == cache.derived;
        if (Leaves == SelfLeaves::Nothing || !accepted) lua_pop(L, 1);
        if (accepted) return *static_cast<T**>(lua_touserdata(L, 1));
    }
    return static_cast<T*>(self_pointer_cached(L, LuaClass<T>::name, cache, generation, Leaves));
}

}  // namespace binding

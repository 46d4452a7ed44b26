#include "runtime/SelfTest.h"

#include "runtime/RegistryTables.h"
#include "runtime/TwinMetatables.h"

namespace binding {

void* self_pointer(lua_State* L, const char* luaClass) {
    if (lua_type(L, 1) != LUA_TUSERDATA || !lua_getmetatable(L, 1)) return nullptr;
    // The common case first: self is exactly of the binding's class; a
    // derived class lists its bases in tolua++'s super table.
    lua_getfield(L, LUA_REGISTRYINDEX, luaClass);
    const bool fits = lua_rawequal(L, -1, -2) != 0 || registry_tables::isListedBase(L, -2, luaClass);
    lua_pop(L, 2);
    if (!fits) return nullptr;
    // A userdata of a registered class holds the object's pointer, which the
    // script host nulls when the engine destroys the object.
    return *static_cast<void**>(lua_touserdata(L, 1));
}

void* self_pointer_cached(lua_State* L, const char* luaClass, LuaSelfCache& cache, unsigned generation,
                          SelfLeaves leaves) {
    void* self = self_pointer(L, luaClass);
    if (!self) return nullptr;
    if (cache.generation != generation) {
        cache = LuaSelfCache{};
        cache.generation = generation;
        lua_getfield(L, LUA_REGISTRYINDEX, luaClass);
        cache.exact = lua_topointer(L, -1);
        lua_pop(L, 1);
        toluafix_push_direct_metatable(L, luaClass);
        cache.direct = lua_topointer(L, -1);
        lua_pop(L, 1);
    }
    lua_getmetatable(L, 1);
    const void* mt = lua_topointer(L, -1);
    lua_pop(L, 1);
    if (mt != cache.exact && mt != cache.direct) cache.derived = mt;
    if (leaves == SelfLeaves::OneValue) lua_pushnil(L);
    return self;
}

}  // namespace binding

#include "runtime/OwnedObjects.h"

#include <tolua++.h>

#include "engine/base/PlainObjects.h"
#include "engine/platform/Application.h"
#include "runtime/Messages.h"
#include "runtime/SelfTest.h"
#include "runtime/ToluaAdditions.h"
#include "runtime/TwinMetatables.h"

namespace binding {

void* collected_object(lua_State* L, const char* luaClass) {
    if (void* object = self_pointer(L, luaClass)) {
        // The running application is the program's: Lua reaches it through
        // getInstance and never owns it, whatever a script hands the
        // collector.
        if (object == static_cast<void*>(veng::Application::getInstance())) return nullptr;
        // So are the plain singletons (the simple audio engine, the task pool).
        if (veng::isPlainSingleton(object)) return nullptr;
        return object;
    }
    // A userdata of the class (in its metatable or the twin) whose object is
    // gone has nothing to free.
    if (lua_type(L, 1) == LUA_TUSERDATA && lua_getmetatable(L, 1)) {
        lua_getfield(L, LUA_REGISTRYINDEX, luaClass);
        toluafix_push_direct_metatable(L, luaClass);
        const bool own = lua_rawequal(L, -2, -3) || lua_rawequal(L, -1, -3);
        lua_pop(L, 3);
        if (own) return nullptr;
    }
    tolua_raise_entry(L, ".collector", 1, luaClass);
}

void forget_deleted_object(lua_State* L, int index, void* object) {
    if (index < 0) index = lua_gettop(L) + index + 1;
    if (!object || lua_type(L, index) != LUA_TUSERDATA) return;

    // Drop the collector registration.
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    toluafix_clear_pointer_entry(L, object);

    // Drop the pointer -> userdata cache entry (kept in the class metatable,
    // or the registry's shared box).
    if (lua_getmetatable(L, index)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushstring(L, "tolua_ubox");
            lua_rawget(L, LUA_REGISTRYINDEX);
        }
        toluafix_clear_pointer_entry(L, object);
        lua_pop(L, 1);
    }

    *static_cast<void**>(lua_touserdata(L, index)) = nullptr;
}

void forget_object_of_class(lua_State* L, const char* luaClass, void* object) {
    if (!L || !object) return;
    luaL_getmetatable(L, luaClass);
    if (lua_istable(L, -1)) {
        lua_pushstring(L, "tolua_ubox");
        lua_rawget(L, -2);
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, object);
            lua_rawget(L, -2);
            forget_deleted_object(L, -1, object);
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 1);
}

}  // namespace binding

/*
 * Lets hand-written tolua++ bindings test a class-level call, fetch a method's native object and
 * cut a userdata loose from a deleted one. The two tests raise through tolua_error, which jumps
 * out of the binding, so nothing after it runs. The cutting edits tolua++'s own lookup tables and
 * leaves the Lua stack at the height it found.
 */
#include "bindings/app/app_binding_support.h"

namespace app_binding {

bool checkClassCall(lua_State* L, const char* type, const char* message) {
    tolua_Error err;
    if (!tolua_isusertable(L, 1, type, 0, &err) || !tolua_isnoobj(L, 2, &err)) {
        tolua_error(L, message, &err);
        return false;
    }
    return true;
}

void* checkedSelf(lua_State* L, bool checked, tolua_Error* err, const char* argError, const char* selfError) {
    if (!checked) {
        tolua_error(L, argError, err);
        return nullptr;
    }
    void* self = tolua_tousertype(L, 1, nullptr);
    // No error record is passed here, so selfError must not start with '#': tolua_error would read
    // the record to build that kind of message.
    if (!self) tolua_error(L, selfError, nullptr);
    return self;
}

void forgetDeletedObject(lua_State* L, int index, void* object) {
    // Made absolute because the pushes below shift negative indices: -1 with three values on the
    // stack becomes 3.
    if (index < 0) index = lua_gettop(L) + index + 1;
    if (!object || !lua_isuserdata(L, index) || lua_islightuserdata(L, index)) return;

    // Drop the collector registration.
    lua_pushstring(L, "tolua_gc");
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);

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
        if (lua_istable(L, -1)) {
            lua_pushlightuserdata(L, object);
            lua_pushnil(L);
            lua_rawset(L, -3);
        }
        lua_pop(L, 2);
    }

    *static_cast<void**>(lua_touserdata(L, index)) = nullptr;
}

}  // namespace app_binding

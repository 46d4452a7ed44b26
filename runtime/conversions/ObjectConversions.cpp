#include "runtime/conversions/ObjectConversions.h"

namespace {

// Whether the class whose metatable is on top of the stack lists `type` among
// its bases, as tolua++ records them: registry.tolua_super[mt][type] == true.
// Pops the metatable.
bool metatable_derives_from(lua_State* L, const char* type) {
    lua_pushliteral(L, "tolua_super");
    lua_rawget(L, LUA_REGISTRYINDEX);  // mt super
    bool derives = false;
    if (lua_istable(L, -1)) {
        lua_pushvalue(L, -2);
        lua_rawget(L, -2);  // mt super bases
        if (lua_istable(L, -1)) {
            lua_pushstring(L, type);
            lua_rawget(L, -2);  // mt super bases flag
            derives = lua_toboolean(L, -1) != 0;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return derives;
}

}  // namespace

bool check_lua_usertype(lua_State* L, int lo, const char* type, int allowAbsent) {
    if (!L) return false;
    if (allowAbsent && lo > lua_gettop(L)) return true;
    const int idx = luaconv::absolute_slot(L, lo);
    if (idx == 0) return false;
    const int valueType = lua_type(L, idx);
    if (valueType == LUA_TNIL) return true;
    if (!type) return false;
    if (valueType == LUA_TUSERDATA) {
        if (!lua_getmetatable(L, idx)) return false;
        // Most arguments are of exactly the declared class: one registry
        // lookup settles them before the bases are consulted.
        luaL_getmetatable(L, type);
        const bool same = lua_rawequal(L, -1, -2) != 0;
        lua_pop(L, 1);
        if (same) {
            lua_pop(L, 1);
            return true;
        }
        return metatable_derives_from(L, type);
    }
    // tolua++ also lets a table stand in for an instance.
    if (valueType != LUA_TTABLE) return false;
    tolua_Error err;
    return tolua_isusertype(L, idx, type, 0, &err) != 0;
}

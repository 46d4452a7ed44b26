#include "runtime/conversions/ObjectConversions.h"

#include "runtime/RegistryTables.h"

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
        const bool fits = same || registry_tables::isListedBase(L, -1, type);
        lua_pop(L, 1);
        return fits;
    }
    // tolua++ also lets a table stand in for an instance.
    if (valueType != LUA_TTABLE) return false;
    tolua_Error err;
    return tolua_isusertype(L, idx, type, 0, &err) != 0;
}

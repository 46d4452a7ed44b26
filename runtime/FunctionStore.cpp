/*
 * Anchors Lua functions so that C++ can name them by integer id. Storing writes both the mapping
 * table and the registry, pushing reads only the registry entry, and a released id pushes nil from
 * then on.
 */
#include "runtime/FunctionStore.h"

#include "runtime/RegistryTables.h"

using namespace registry_tables;

namespace {

// Shared by every state of the process; only grows, so ids are never reused.
int g_lastFunctionId = 0;

}  // namespace

int toluafix_store_function(lua_State* L, int index, int /*unused*/) {
    if (!lua_isfunction(L, index)) return 0;
    // Made absolute before anything is pushed: a relative -1 would name the mapping table once
    // that is on the stack.
    index = lua_absindex_compat(L, index);
    int id = ++g_lastFunctionId;
    pushRegistryTable(L, kFunctionMapping);
    lua_pushvalue(L, index);
    lua_rawseti(L, -2, id);
    lua_pop(L, 1);
    lua_pushvalue(L, index);
    lua_rawseti(L, LUA_REGISTRYINDEX, toluafix_function_key(id));
    return id;
}

void toluafix_push_function(lua_State* L, int functionId) { toluafix_push_stored_function(L, functionId); }

void toluafix_release_function(lua_State* L, int functionId) {
    if (pushRegistryTable(L, kFunctionMapping)) {
        lua_pushnil(L);
        lua_rawseti(L, -2, functionId);
    }
    lua_pop(L, 1);
    // A negative id would negate into a positive key: -5 would clear slot 5, which luaL_ref may
    // have given out.
    if (functionId > 0) {
        lua_pushnil(L);
        lua_rawseti(L, LUA_REGISTRYINDEX, toluafix_function_key(functionId));
    }
}

int toluafix_check_function(lua_State* L, int index, const char* /*typeName*/, int /*def*/,
                            tolua_Error* err) {
    int top = lua_gettop(L);
    // With two values on the stack, -2 passes, while -3, 0 and pseudo-indices are refused before
    // Lua reads them.
    bool inStack = index > 0 ? index <= top : (index < 0 && -index <= top);
    if (inStack && lua_isfunction(L, index)) return 1;
    if (err) {
        err->index = index;
        err->array = 0;
        err->type = "[not function]";
    }
    return 0;
}

int toluafix_last_function_id() { return g_lastFunctionId; }

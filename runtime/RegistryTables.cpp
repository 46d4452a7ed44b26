/*
 * Does the slower work behind the header's inline pushes: it finds a table or class metatable by
 * name and, where a slot exists for it, keeps it under an integer reference for later pushes.
 * setRegistryTable writes name and reference together, so both lead to the same table. The last
 * two functions put a wrapper over a library function and call the original from it.
 */
#include "runtime/RegistryTables.h"

namespace registry_tables {

namespace {

// With a table on top, records it under `key`'s alias.
void setAlias(lua_State* L, int* alias) {
    // luaL_ref and lua_rawseti both pop what they store, so this copy leaves the caller's table on
    // top.
    lua_pushvalue(L, -1);
    if (*alias == LUA_NOREF)
        *alias = luaL_ref(L, LUA_REGISTRYINDEX);
    else
        lua_rawseti(L, LUA_REGISTRYINDEX, *alias);
}

}  // namespace

bool pushRegistryTableByName(lua_State* L, const char* key, int* alias) {
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool table = lua_istable(L, -1);
    // Only a table may get an alias, because pushRegistryTable answers true for a set alias
    // without testing the value.
    if (alias && table) setAlias(L, alias);
    return table;
}

void setRegistryTable(lua_State* L, const char* key) {
    if (int* alias = aliasOf(L, key)) setAlias(L, alias);
    lua_pushstring(L, key);
    lua_insert(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

void createRegistryTable(lua_State* L, const char* key) {
    lua_newtable(L);
    setRegistryTable(L, key);
}

void pushValueRoot(lua_State* L) {
    if (!pushRegistryTable(L, kValueRoot)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        setRegistryTable(L, kValueRoot);
    }
}

void pushBoxTable(lua_State* L) {
    if (lua_istable(L, -1))
        pushClassBoxTable(L);
    else
        pushRegistryTable(L, kBox);
}

bool pushClassMetatableByName(lua_State* L, const char* luaClass, LuaClassRef& kept) {
    luaL_getmetatable(L, luaClass);
    if (!lua_istable(L, -1)) return false;
    lua_pushvalue(L, -1);
    if (kept.ref == LUA_NOREF)
        kept.ref = luaL_ref(L, LUA_REGISTRYINDEX);
    else
        lua_rawseti(L, LUA_REGISTRYINDEX, kept.ref);
    kept.name = luaClass;
    kept.text = luaClass;
    return true;
}

bool isListedBase(lua_State* L, int mtIndex, const char* typeName) {
    // The pushes below would shift a relative index; with four values on the stack, -2 becomes 3.
    mtIndex = lua_absindex_compat(L, mtIndex);
    if (!pushRegistryTable(L, kSuper)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushvalue(L, mtIndex);
    lua_rawget(L, -2);
    bool listed = false;
    if (lua_istable(L, -1)) {
        lua_pushstring(L, typeName);
        lua_rawget(L, -2);
        listed = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
    }
    lua_pop(L, 2);
    return listed;
}

bool replaceToluaFunction(lua_State* L, const char* name, lua_CFunction checked) {
    lua_getglobal(L, "tolua");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    // A repeated call finds `checked` here and stops; wrapped again, it would be its own upvalue
    // and call itself endlessly.
    if (!lua_iscfunction(L, -1) || lua_tocfunction(L, -1) == checked) {
        lua_pop(L, 2);
        return false;
    }
    lua_pushcclosure(L, checked, 1);
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    return true;
}

int callLibraryFunction(lua_State* L, int results) {
    const int argc = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    // With arguments a and b the stack becomes a b f a b, and the call consumes only the last
    // three.
    for (int i = 1; i <= argc; ++i) lua_pushvalue(L, i);
    lua_call(L, argc, results);
    return results;
}

}  // namespace registry_tables

#include "runtime/ToluaAdditions.h"

#include "runtime/ClassEvents.h"
#include "runtime/EntryRoom.h"
#include "runtime/Messages.h"
#include "runtime/RegistryTables.h"
#include "runtime/StackGuard.h"
#include "runtime/TwinMetatables.h"

using namespace registry_tables;
using namespace twin_metatables;

namespace {

int tolua_fn_isnull(lua_State* L) {
    bool isNull = true;
    if (lua_gettop(L) > 0) {
        switch (lua_type(L, -1)) {
            case LUA_TUSERDATA: {
                // Only a block large enough to hold a pointer is read; other
                // full userdata (files, sockets) are live values.
                void** block = static_cast<void**>(lua_touserdata(L, -1));
                isNull = lua_objlen(L, -1) >= sizeof(void*) ? *block == nullptr : false;
                break;
            }
            case LUA_TLIGHTUSERDATA:
                // Never read through an arbitrary address: only the address counts.
                isNull = lua_touserdata(L, -1) == nullptr;
                break;
            default:
                break;
        }
    }
    lua_pushboolean(L, isNull);
    return 1;
}

// The backup table's __index may run Lua from C: it asks for the stack
// room as every entry from a script does (EntryRoom.h).
int tolua_fn_getcfunction(lua_State* L) {
    binding::check_entry_room(L);
    if (!lua_isstring(L, 2)) binding::raise_invalid_argument_to(L, 2, "getcfunction", "string");
    if (!lua_getmetatable(L, 1)) binding::raise_invalid_argument_to(L, 1, "getcfunction", "class or object");
    // Scripts can make the chain loop (setmetatable(t, t)); a metatable met
    // a second time ends the walk, which would otherwise never stop.
    lua_newtable(L);
    lua_insert(L, -2);  // seen mt
    const int seen = lua_gettop(L) - 1;
    for (;;) {  // mt
        lua_pushvalue(L, -1);
        lua_rawget(L, seen);
        const bool visited = lua_toboolean(L, -1) != 0;
        lua_pop(L, 1);
        if (visited) return 0;
        lua_pushvalue(L, -1);
        lua_pushboolean(L, 1);
        lua_rawset(L, seen);
        lua_pushstring(L, ".backup");
        lua_rawget(L, -2);  // mt backup
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_gettable(L, -2);  // mt backup value
            if (!lua_isnil(L, -1)) return 1;
            lua_pop(L, 1);
        }
        lua_pop(L, 1);  // mt
        if (!lua_getmetatable(L, -1)) return 0;
        lua_remove(L, -2);
    }
}

int tolua_fn_iskindof(lua_State* L) {
    const char* typeName = luaL_checkstring(L, 2);
    if (!lua_getmetatable(L, 1)) binding::raise_invalid_argument_to(L, 1, "iskindof", "class or object");
    lua_pop(L, 1);
    int isKind = 0;
    {
        const StackGuard restore(L);  // a "no" from tolua++ can leave values behind
        tolua_Error err;
        isKind = tolua_isusertype(L, 1, typeName, 0, &err);
    }
    lua_pushboolean(L, isKind);
    return 1;
}

}  // namespace

void toluafix_open_tolua(lua_State* L) {
    tolua_open(L);
    openPeerIndex(L);
    toluafix_check_tolua_functions(L);
    bool opened = pushRegistryTable(L, kValueRoot);
    lua_pop(L, 1);
    if (opened) return;
    createRegistryTable(L, kValueRoot);

    lua_getglobal(L, "tolua");
    if (lua_istable(L, -1)) {
        static const luaL_Reg additions[] = {
            {"isnull", tolua_fn_isnull},
            {"getcfunction", tolua_fn_getcfunction},
            {"iskindof", tolua_fn_iskindof},
        };
        for (const luaL_Reg& fn : additions) {
            lua_pushstring(L, fn.name);
            lua_pushcfunction(L, fn.func);
            lua_rawset(L, -3);
        }
    }
    lua_pop(L, 1);
}

void tolua_push_usertype_ex(lua_State* L, void* value, const char* typeName, int rooted) {
    if (!value) {
        lua_pushnil(L);
        return;
    }
    if (!pushClassMetatable(L, typeName)) {  // mt
        // Not a registered class: nil keeps "one value pushed" true for the
        // binding that returns it, instead of handing back a stray value.
        return;
    }
    pushClassBoxTable(L);  // mt box
    lua_pushlightuserdata(L, value);
    lua_rawget(L, -2);  // mt box ud|nil
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        *static_cast<void**>(lua_newuserdata(L, sizeof(void*))) = value;
        lua_pushlightuserdata(L, value);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);  // box[value] = ud
        // A new object has no peer: its class's direct twin, where it has one.
        pushDirectTwin(L, -3);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            lua_pushvalue(L, -3);
        }
        lua_setmetatable(L, -2);
        lua_pushvalue(L, TOLUA_NOPEER);
        lua_setfenv(L, -2);
    } else {
        lua_getmetatable(L, -1);  // mt box ud udmt
        // Pushed again under its own class, the common case, it keeps
        // everything (its class's own metatable or the twin).
        bool sameClass = lua_rawequal(L, -1, -4) != 0;
        if (!sameClass) {
            pushClassOfTwin(L, -1);
            sameClass = lua_rawequal(L, -1, -5) != 0;
            lua_pop(L, 1);
        }
        bool keepPresent = !sameClass && isListedBase(L, -1, typeName);
        lua_pop(L, 1);
        if (keepPresent) {
            // Already known as a class derived from the one asked for: the
            // userdata keeps its more specialised class and its rooting.
            lua_replace(L, -3);
            lua_pop(L, 1);
            return;
        }
        if (!sameClass) {
            lua_pushvalue(L, -3);
            lua_setmetatable(L, -2);
            toluafix_match_metatable(L, -1);
        }
    }
    lua_replace(L, -3);  // ud box
    lua_pop(L, 1);       // ud
    if (rooted) {
        lua_pushvalue(L, -1);
        tolua_root_add(L, value);
    }
}

void tolua_root_add(lua_State* L, void* ptr) {
    pushValueRoot(L);  // v root
    lua_pushlightuserdata(L, ptr);
    lua_pushvalue(L, -3);
    lua_rawset(L, -3);
    lua_pop(L, 2);
}

void toluafix_clear_pointer_entry(lua_State* L, void* object) {
    if (lua_istable(L, -1)) {
        lua_pushlightuserdata(L, object);
        lua_pushnil(L);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
}

void tolua_root_remove(lua_State* L, void* ptr) {
    pushRegistryTable(L, kValueRoot);
    toluafix_clear_pointer_entry(L, ptr);
}

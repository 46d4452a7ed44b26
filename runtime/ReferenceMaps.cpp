#include "runtime/ReferenceMaps.h"

#include <cstdio>

#include "engine/base/Ref.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/Messages.h"
#include "runtime/RegistryTables.h"
#include "runtime/ToluaAdditions.h"
#include "runtime/TwinMetatables.h"

using namespace registry_tables;
using twin_metatables::followPeer;

namespace {

// True when the object id has a pointer in the ptr mapping.
bool isRecorded(lua_State* L, int luaId) {
    pushRegistryTable(L, kPtrMapping);
    lua_rawgeti(L, -1, luaId);
    bool recorded = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return recorded;
}

}  // namespace

void toluafix_open_maps(lua_State* L) {
    createRegistryTable(L, kPtrMapping);
    createRegistryTable(L, kTypeMapping);
    createRegistryTable(L, kFunctionMapping);
}

int toluafix_push_ref_object(lua_State* L, int objectId, int* luaId, veng::Ref* object,
                             const char* typeName) {
    if (!object || !luaId) {
        lua_pushnil(L);
        return -1;
    }
    const char* luaType = lookup_lua_type_name(L, object, typeName);
    if (!luaType) {
        lua_pushnil(L);
        return -1;
    }
    if (*luaId == 0 || !isRecorded(L, *luaId)) {
        // The second test covers an object that outlived an earlier state:
        // without its entry here its death could never reach its userdata.
        if (*luaId == 0) *luaId = objectId;
        objectId = *luaId;
        pushRegistryTable(L, kPtrMapping);
        lua_pushlightuserdata(L, object);
        lua_rawseti(L, -2, objectId);
        lua_pop(L, 1);

        pushRegistryTable(L, kTypeMapping);
        lua_pushstring(L, luaType);
        lua_rawseti(L, -2, objectId);
        lua_pop(L, 1);
    }
    tolua_push_usertype_rooted(L, object, luaType);
    return lua_isnil(L, -1) ? -1 : 0;
}

int toluafix_remove_ref_object(lua_State* L, int luaId) {
    if (luaId == 0) return -1;

    pushRegistryTable(L, kPtrMapping);
    lua_rawgeti(L, -1, luaId);
    void* ptr = lua_touserdata(L, -1);
    lua_pop(L, 1);
    if (!ptr) {
        lua_pop(L, 1);
        return -2;
    }
    lua_pushnil(L);
    lua_rawseti(L, -2, luaId);
    lua_pop(L, 1);

    pushRegistryTable(L, kTypeMapping);
    lua_rawgeti(L, -1, luaId);
    if (!lua_isstring(L, -1)) {
        lua_pop(L, 2);
        std::printf(binding::message_format(binding::Message::ObjectWithoutClass), luaId, ptr);
        return -1;
    }
    lua_pushnil(L);
    lua_rawseti(L, -3, luaId);
    // stack: typeMapping typeName
    luaL_getmetatable(L, lua_tostring(L, -1));  // typeMapping typeName mt
    pushBoxTable(L);                            // ... mt box
    lua_replace(L, -4);                         // box typeName mt
    lua_pop(L, 2);                              // box

    tolua_root_remove(L, ptr);

    lua_pushlightuserdata(L, ptr);
    lua_rawget(L, -2);  // box ud
    if (lua_isnil(L, -1)) {
        lua_pop(L, 2);
        return -3;
    }
    // Drop any peer table and cut the userdata loose from the dying object.
    lua_pushvalue(L, TOLUA_NOPEER);
    lua_setfenv(L, -2);
    followPeer(L, -1);
    if (void** block = static_cast<void**>(lua_touserdata(L, -1))) *block = nullptr;
    lua_pop(L, 1);
    toluafix_clear_pointer_entry(L, ptr);
    return 0;
}

#include "runtime/TwinMetatables.h"

#include <cstring>

#include "runtime/EntryRoom.h"
#include "runtime/LuaRuntime.h"
#include "runtime/Messages.h"
#include "runtime/RegistryTables.h"

using namespace registry_tables;

namespace twin_metatables {

// Direct metatables. An object's fields live in its peer, which Lua cannot
// see without a function __index; but most objects have no fields, and for
// them the class table itself can be the __index, which LuaJIT follows like
// any table. So a class has a twin metatable for its objects without peers:
// the class's events and the library's entries (box, collector), __index the
// class table, the class table as its own metatable (so the library's walks
// up the classes pass through it to the class), and the class's name and
// bases in the registry and "tolua_super" (the class itself among them), so
// that type tests and type names take it for the class. An object moves to
// the class's own metatable when it gets a peer and back when it loses it.
//
// A class qualifies when neither it nor a base has C variables (their getters
// need the object, which a table __index does not pass on) and its
// __newindex is the checked one (which moves an object that gets a field).
// That is judged when the twin is first asked for, after registration: C
// variables added to a class later do not reach objects already moved.

namespace {

// True when the metatable at `mtIndex` or one above it has C variables
// (".get", or ".geti" for numeric keys). A chain a script made circular ends
// at a depth no hierarchy reaches.
bool hasVariables(lua_State* L, int mtIndex) {
    lua_pushvalue(L, mtIndex);
    for (int depth = 0; depth < 100 && lua_istable(L, -1); ++depth) {
        for (const char* accessors : {".get", ".geti"}) {
            lua_pushstring(L, accessors);
            lua_rawget(L, -2);
            bool any = false;
            if (lua_istable(L, -1)) {
                lua_pushnil(L);
                any = lua_next(L, -2) != 0;
                if (any) lua_pop(L, 2);
            }
            lua_pop(L, 1);
            if (any) {
                lua_pop(L, 1);
                return true;
            }
        }
        if (!lua_getmetatable(L, -1)) break;
        lua_remove(L, -2);
    }
    lua_pop(L, 1);
    return false;
}

// True when the table at `mtIndex` is a class metatable whose objects can
// use a direct twin.
bool qualifiesForDirect(lua_State* L, int mtIndex) {
    lua_pushvalue(L, mtIndex);
    lua_rawget(L, LUA_REGISTRYINDEX);  // name
    bool isClass = false;
    if (lua_type(L, -1) == LUA_TSTRING) {
        lua_rawget(L, LUA_REGISTRYINDEX);
        isClass = lua_rawequal(L, -1, mtIndex) != 0;
    }
    lua_pop(L, 1);
    if (!isClass) return false;
    lua_pushstring(L, "__newindex");
    lua_rawget(L, mtIndex);
    const bool checked = lua_tocfunction(L, -1) == checkedNewIndexEvent;
    lua_pop(L, 1);
    return checked && !hasVariables(L, mtIndex);
}

// True for the entries of a class metatable that its twin shares: the
// events but __index, and what the library reads from an object's
// metatable itself.
bool sharedWithTwin(lua_State* L, int keyIndex) {
    if (lua_type(L, keyIndex) != LUA_TSTRING) return false;
    const char* key = lua_tostring(L, keyIndex);
    if (std::strcmp(key, kBox) == 0 || std::strcmp(key, ".collector") == 0) return true;
    return std::strncmp(key, "__", 2) == 0 && std::strcmp(key, "__index") != 0;
}

// Pushes a new twin of the class metatable at `mtIndex` and records it.
void makeDirectTwin(lua_State* L, int mtIndex) {
    lua_newtable(L);  // twin
    const int twin = lua_gettop(L);
    lua_pushnil(L);
    while (lua_next(L, mtIndex)) {
        if (sharedWithTwin(L, -2)) {
            lua_pushvalue(L, -2);
            lua_insert(L, -2);
            lua_rawset(L, twin);
        } else {
            lua_pop(L, 1);
        }
    }
    lua_pushstring(L, "__index");
    lua_pushvalue(L, mtIndex);
    lua_rawset(L, twin);
    lua_pushvalue(L, mtIndex);
    lua_setmetatable(L, twin);
    // Its name: registry[twin] = registry[class].
    lua_pushvalue(L, twin);
    lua_pushvalue(L, mtIndex);
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // Its bases: the class's, and the class.
    if (pushRegistryTable(L, kSuper)) {
        lua_newtable(L);  // super bases
        lua_pushvalue(L, mtIndex);
        lua_rawget(L, -3);
        if (lua_istable(L, -1)) {
            lua_pushnil(L);
            while (lua_next(L, -2)) {
                lua_pushvalue(L, -2);
                lua_insert(L, -2);
                lua_rawset(L, -5);
            }
        }
        lua_pop(L, 1);
        lua_pushvalue(L, mtIndex);
        lua_rawget(L, LUA_REGISTRYINDEX);
        lua_pushboolean(L, 1);
        lua_rawset(L, -3);
        lua_pushvalue(L, twin);
        lua_insert(L, -2);
        lua_rawset(L, -3);
    }
    lua_pop(L, 1);
    pushRegistryTable(L, kDirectClasses);
    lua_pushvalue(L, twin);
    lua_pushvalue(L, mtIndex);
    lua_rawset(L, -3);
    lua_pop(L, 1);
    // Self tests cached the metatables they accept before the twin existed.
    LuaRuntime::of(L).classDeclared();
}

bool hasPeer(lua_State* L, int index) {
    lua_getfenv(L, index);
    const bool peer = lua_istable(L, -1) && !lua_rawequal(L, -1, TOLUA_NOPEER);
    lua_pop(L, 1);
    return peer;
}

// Copies the peer of the userdata at `index` into the peer mirror: its
// environment, or nothing when that is tolua++'s no-peer marker.
void mirrorPeer(lua_State* L, int index) {
    index = lua_absindex_compat(L, index);
    if (!pushRegistryTable(L, kPeerIndex)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushvalue(L, index);
    lua_getfenv(L, index);
    if (lua_rawequal(L, -1, TOLUA_NOPEER)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    lua_pushvalue(L, index);
    lua_rawget(L, -4);
    const bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 1);
    if (same)
        lua_pop(L, 2);
    else
        lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace

// Pushes the direct twin of the class metatable at `mtIndex`, made on first
// use; nil when the class does not qualify or the state has no peer mirror
// (without it, a peer's fields could not be found for the object moved back).
void pushDirectTwin(lua_State* L, int mtIndex) {
    mtIndex = lua_absindex_compat(L, mtIndex);
    if (!pushRegistryTable(L, kDirectMetatables)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushvalue(L, mtIndex);
    lua_rawget(L, -2);  // directs twin|false|nil
    if (lua_isnil(L, -1)) {
        lua_pop(L, 1);
        if (qualifiesForDirect(L, mtIndex))
            makeDirectTwin(L, mtIndex);
        else
            lua_pushboolean(L, 0);
        lua_pushvalue(L, mtIndex);
        lua_pushvalue(L, -2);
        lua_rawset(L, -4);
    }
    lua_remove(L, -2);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// Pushes the class metatable whose twin is the table at `index`; nil when
// it is no twin.
void pushClassOfTwin(lua_State* L, int index) {
    index = lua_absindex_compat(L, index);
    if (pushRegistryTable(L, kDirectClasses)) {
        lua_pushvalue(L, index);
        lua_rawget(L, -2);
    } else {
        lua_pushnil(L);
    }
    lua_remove(L, -2);
}

namespace {

// Gives the userdata at `index` the metatable its peer calls for: its class's
// own with a peer, the class's direct twin (where it has one) without.
void matchMetatableToPeer(lua_State* L, int index) {
    index = lua_absindex_compat(L, index);
    if (!lua_getmetatable(L, index)) return;  // mt
    pushClassOfTwin(L, -1);                   // mt class|nil
    const bool isTwin = !lua_isnil(L, -1);
    if (hasPeer(L, index)) {
        if (isTwin)
            lua_setmetatable(L, index);
        else
            lua_pop(L, 1);
    } else {
        lua_pop(L, 1);
        if (!isTwin) {
            pushDirectTwin(L, -1);
            if (lua_istable(L, -1))
                lua_setmetatable(L, index);
            else
                lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
}

}  // namespace

// After the peer of the userdata at `index` changed: the mirror and the
// object's metatable brought in step with it.
void followPeer(lua_State* L, int index) {
    mirrorPeer(L, index);
    matchMetatableToPeer(L, index);
}

namespace {

// tolua.setpeer, then the mirror brought in step with what it did. tolua++'s
// own (the upvalue) does the work, so its checks and messages stay; it acts
// on the second value from the top. It would hand any other value than a
// table or nil to lua_setfenv as a table, so those are refused first.
int setPeerMirrored(lua_State* L) {
    const int argc = lua_gettop(L);
    if (argc >= 2 && !lua_istable(L, argc) && !lua_isnil(L, argc) && lua_isuserdata(L, argc - 1))
        binding::raise_invalid_argument_to(L, 2, "setpeer", "table");
    callLibraryFunction(L, 0);
    const int target = argc - 1;
    if (target >= 1 && lua_type(L, target) == LUA_TUSERDATA) followPeer(L, target);
    return 0;
}

}  // namespace

// Gives the state the peer mirror and the tolua.setpeer that keeps it. The
// mirror is weak both ways: an entry lives exactly as long as the userdata,
// whose environment holds the peer too, and cycles through a peer collect.
void openPeerIndex(lua_State* L) {
    bool opened = pushRegistryTable(L, kPeerIndex);
    lua_pop(L, 1);
    if (opened || !replaceToluaFunction(L, "setpeer", setPeerMirrored)) return;

    lua_pushstring(L, kPeerIndex);
    lua_newtable(L);
    lua_newtable(L);
    lua_pushstring(L, "kv");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    // The direct twins live where the mirror does: an object leaves its twin
    // for a peer only through what keeps the mirror.
    createRegistryTable(L, kDirectMetatables);
    createRegistryTable(L, kDirectClasses);
}

int checkedNewIndexEvent(lua_State* L) {
    binding::check_entry_room(L);
    if (lua_gettop(L) < 3) binding::raise_invalid_call_of(L, "__newindex", "object, key and value");
    lua_settop(L, 3);
    if (lua_istable(L, 1)) {
        // A class table (a method assigned to a class): the library would
        // pass the store up the chain of classes to itself without end. A C
        // variable of the class keeps its setter; anything else is stored in
        // the class table, where the class's objects and derived classes look.
        lua_pushstring(L, ".set");
        lua_rawget(L, 1);
        if (lua_istable(L, -1)) {
            lua_pushvalue(L, 2);
            lua_rawget(L, -2);
            if (lua_iscfunction(L, -1)) {
                lua_pushvalue(L, 1);
                lua_pushvalue(L, 3);
                lua_call(L, 2, 0);
                return 0;
            }
        }
        lua_settop(L, 3);
        lua_pushvalue(L, 2);
        lua_pushvalue(L, 3);
        lua_rawset(L, 1);
        // An event stored in a class table (its __index too) also reaches
        // the objects that use its twin.
        if (sharedWithTwin(L, 2) ||
            (lua_type(L, 2) == LUA_TSTRING && std::strcmp(lua_tostring(L, 2), "__index") == 0)) {
            if (pushRegistryTable(L, kDirectMetatables)) {
                lua_pushvalue(L, 1);
                lua_rawget(L, -2);
                if (lua_istable(L, -1)) {
                    lua_pushvalue(L, 2);
                    lua_pushvalue(L, 3);
                    lua_rawset(L, -3);
                }
            }
        }
        return 0;
    }
    callLibraryFunction(L, 0);
    // The library makes a peer on the first field stored on an object: the
    // mirror must know it so that reads see it.
    if (lua_type(L, 1) == LUA_TUSERDATA) followPeer(L, 1);
    return 0;
}

}  // namespace twin_metatables

using namespace twin_metatables;

void toluafix_match_metatable(lua_State* L, int index) {
    if (lua_type(L, index) == LUA_TUSERDATA) matchMetatableToPeer(L, index);
}

void toluafix_push_direct_metatable(lua_State* L, const char* luaClass) {
    luaL_getmetatable(L, luaClass);
    if (pushRegistryTable(L, kDirectMetatables) && lua_istable(L, -2)) {
        lua_pushvalue(L, -2);
        lua_rawget(L, -2);
        if (!lua_istable(L, -1)) {
            lua_pop(L, 1);
            lua_pushnil(L);
        }
    } else {
        lua_pushnil(L);
    }
    lua_replace(L, -3);
    lua_pop(L, 1);
}

bool toluafix_push_peer_index(lua_State* L) {
    if (pushRegistryTable(L, kPeerIndex)) return true;
    lua_pop(L, 1);
    return false;
}

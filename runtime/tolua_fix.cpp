#include "runtime/tolua_fix.h"

#include <cstdio>
#include <cstring>

#include "engine/base/Ref.h"
#include "runtime/ClassMetatables.h"
#include "runtime/LuaRuntime.h"
#include "runtime/LuaTypeNames.h"

namespace {

const char kPtrMapping[] = "toluafix_refid_ptr_mapping";
const char kTypeMapping[] = "toluafix_refid_type_mapping";
const char kFunctionMapping[] = "toluafix_refid_function_mapping";
const char kValueRoot[] = "tolua_value_root";
const char kBox[] = "tolua_ubox";
const char kSuper[] = "tolua_super";
const char kPeerIndex[] = "toluafix_peer_index";
const char kDirectMetatables[] = "toluafix_direct_metatables";
const char kDirectClasses[] = "toluafix_direct_classes";

// Lua 5.1 has no lua_absindex.
int lua_absindex_compat(lua_State* L, int index) {
    return (index > 0 || index <= LUA_REGISTRYINDEX) ? index : lua_gettop(L) + index + 1;
}

// Shared by every state of the process; only grows, so ids are never reused.
int g_lastFunctionId = 0;

// The tables read on every object push and handler call are also kept under
// an integer reference (LuaRuntime::hostRefs), which Lua finds in the
// registry's array part without hashing a key. The names stay, for the
// library and for scripts.
const char* const kAliased[] = {kPtrMapping, kFunctionMapping,  kValueRoot,    kBox,
                                kSuper,      kDirectMetatables, kDirectClasses};
constexpr int kAliasCount = sizeof kAliased / sizeof *kAliased;
// The reference after the tables': the interned key "tolua_ubox".
constexpr int kBoxKey = kAliasCount;
static_assert(kBoxKey < LuaRuntime::kHostRefs, "one reference each");

// The reference slot of `key` in L's state; null for a table without one.
int* aliasOf(lua_State* L, const char* key) {
    for (int i = 0; i < kAliasCount; ++i)
        if (key == kAliased[i]) return &LuaRuntime::of(L).hostRefs[i];
    return nullptr;
}

// With a table on top, records it under `key`'s alias.
void setAlias(lua_State* L, int* alias) {
    lua_pushvalue(L, -1);
    if (*alias == LUA_NOREF)
        *alias = luaL_ref(L, LUA_REGISTRYINDEX);
    else
        lua_rawseti(L, LUA_REGISTRYINDEX, *alias);
}

// Pushes the registry's value under `key`; true when it is a table.
bool pushRegistryTable(lua_State* L, const char* key) {
    int* alias = aliasOf(L, key);
    if (alias && *alias != LUA_NOREF) {
        // Only ever set to a table.
        lua_rawgeti(L, LUA_REGISTRYINDEX, *alias);
        return true;
    }
    lua_pushstring(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool table = lua_istable(L, -1);
    if (alias && table) setAlias(L, alias);
    return table;
}

// Stores the table on top under `key` (and its alias) and pops it.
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

// Pushes the root table, creating it when a state was opened by plain
// tolua_open without the script host's additions.
void pushValueRoot(lua_State* L) {
    if (!pushRegistryTable(L, kValueRoot)) {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_pushvalue(L, -1);
        setRegistryTable(L, kValueRoot);
    }
}

// With a class metatable on top, pushes the box table the class's userdata
// live in: the metatable's own, else tolua++'s global one.
void pushClassBoxTable(lua_State* L) {
    int& key = LuaRuntime::of(L).hostRefs[kBoxKey];
    if (key == LUA_NOREF) {
        lua_pushstring(L, kBox);
        key = luaL_ref(L, LUA_REGISTRYINDEX);
    }
    lua_rawgeti(L, LUA_REGISTRYINDEX, key);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    pushRegistryTable(L, kBox);
}

// As pushClassBoxTable, with a class metatable or nil on top.
void pushBoxTable(lua_State* L) {
    if (lua_istable(L, -1))
        pushClassBoxTable(L);
    else
        pushRegistryTable(L, kBox);
}

// Pushes the metatable of the class `luaClass` and returns true; pushes what
// the registry holds under the name instead (nil for a class never
// registered) and returns false. The metatable found is kept for the next
// push (LuaClassRef).
bool pushClassMetatable(lua_State* L, const char* luaClass) {
    LuaClassRef& kept = LuaRuntime::of(L).classRef(luaClass);
    if (kept.holds(luaClass)) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, kept.ref);
        return true;
    }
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

// True when the class `typeName` is listed among the bases of the metatable
// at `mtIndex` (tolua++ keeps tolua_super[metatable] = {base = true, ...}).
bool isListedBase(lua_State* L, int mtIndex, const char* typeName) {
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

// True when the object id has a pointer in the ptr mapping.
bool isRecorded(lua_State* L, int luaId) {
    pushRegistryTable(L, kPtrMapping);
    lua_rawgeti(L, -1, luaId);
    bool recorded = !lua_isnil(L, -1);
    lua_pop(L, 2);
    return recorded;
}

int checkedNewIndexEvent(lua_State* L);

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

bool hasPeer(lua_State* L, int index) {
    lua_getfenv(L, index);
    const bool peer = lua_istable(L, -1) && !lua_rawequal(L, -1, TOLUA_NOPEER);
    lua_pop(L, 1);
    return peer;
}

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

// After the peer of the userdata at `index` changed: the mirror and the
// object's metatable brought in step with it.
void followPeer(lua_State* L, int index) {
    mirrorPeer(L, index);
    matchMetatableToPeer(L, index);
}

// tolua.setpeer, then the mirror brought in step with what it did. tolua++'s
// own (the upvalue) does the work, so its checks and messages stay; it acts
// on the second value from the top. It would hand any other value than a
// table or nil to lua_setfenv as a table, so those are refused first.
int setPeerMirrored(lua_State* L) {
    const int argc = lua_gettop(L);
    if (argc >= 2 && !lua_istable(L, argc) && !lua_isnil(L, argc) && lua_isuserdata(L, argc - 1))
        return luaL_error(L, "Invalid argument #2 to setpeer: table expected.");
    lua_pushvalue(L, lua_upvalueindex(1));
    for (int i = 1; i <= argc; ++i) lua_pushvalue(L, i);
    lua_call(L, argc, 0);
    const int target = argc - 1;
    if (target >= 1 && lua_type(L, target) == LUA_TUSERDATA) followPeer(L, target);
    return 0;
}

// Gives the state the peer mirror and the tolua.setpeer that keeps it. The
// mirror is weak both ways: an entry lives exactly as long as the userdata,
// whose environment holds the peer too, and cycles through a peer collect.
void openPeerIndex(lua_State* L) {
    bool opened = pushRegistryTable(L, kPeerIndex);
    lua_pop(L, 1);
    if (opened) return;
    lua_getglobal(L, "tolua");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, "setpeer");
    lua_rawget(L, -2);
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    lua_pushcclosure(L, setPeerMirrored, 1);
    lua_pushstring(L, "setpeer");
    lua_insert(L, -2);
    lua_rawset(L, -3);
    lua_pop(L, 1);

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

// The library's handlers of the class events that the host checks, as the
// class every other class ends in ("tolua_commonclass") holds them: the
// values themselves, some being closures with upvalues of this state.
const char kCommonClass[] = "tolua_commonclass";
const char* const kCheckedEvents[] = {"__index", "__newindex", "__gc"};

int checkedIndexEvent(lua_State* L);
int checkedNewIndexEvent(lua_State* L);
int checkedGcEvent(lua_State* L);

lua_CFunction checkedEventFor(int event) {
    switch (event) {
        case 0:
            return checkedIndexEvent;
        case 1:
            return checkedNewIndexEvent;
        default:
            return checkedGcEvent;
    }
}

// Pushes the library's own handler of `event`, read from the common class
// (through our checked entry once that has replaced it); nil when unknown.
void pushLibraryEvent(lua_State* L, int event) {
    if (!pushRegistryTable(L, kCommonClass)) {
        lua_pop(L, 1);
        lua_pushnil(L);
        return;
    }
    lua_pushstring(L, kCheckedEvents[event]);
    lua_rawget(L, -2);
    lua_remove(L, -2);
    if (lua_tocfunction(L, -1) == checkedEventFor(event)) {
        lua_getupvalue(L, -1, 1);
        lua_remove(L, -2);
    }
    if (!lua_iscfunction(L, -1)) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
}

// Where a state keeps its checked entries: [1..3] the library's handlers of
// the checked events, [4..6] our checked closures over them, [7..9] the
// events' names (interned once, not at every guard). One closure per
// event serves every class, so guarding a class allocates nothing; the table
// is made on the first guard after the library has opened.
char checkedEntriesKey;

// Pushes the state's checked entries; nil when the library has not opened.
void pushCheckedEntries(lua_State* L) {
    lua_pushlightuserdata(L, &checkedEntriesKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (!lua_isnil(L, -1)) return;
    lua_pop(L, 1);
    const bool opened = pushRegistryTable(L, kCommonClass);
    lua_pop(L, 1);
    if (!opened) {
        lua_pushnil(L);
        return;
    }
    lua_createtable(L, 9, 0);
    for (int event = 0; event < 3; ++event) {
        lua_pushstring(L, kCheckedEvents[event]);
        lua_rawseti(L, -2, event + 7);
        pushLibraryEvent(L, event);  // entries library
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, event + 1);
        lua_pushcclosure(L, checkedEventFor(event), 1);
        lua_rawseti(L, -2, event + 4);
    }
    lua_pushlightuserdata(L, &checkedEntriesKey);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
}

// The checked entries as a batch of guards reads them: the entries table on
// the stack and the library's handlers it holds, compared by their C
// function.
struct CheckedEntries {
    int index = 0;  // 0 when the library has not opened
    lua_CFunction library[3] = {};
};

// Pushes the state's checked entries and reads them; pop them when done.
CheckedEntries openCheckedEntries(lua_State* L) {
    CheckedEntries entries;
    pushCheckedEntries(L);
    if (!lua_istable(L, -1)) return entries;
    entries.index = lua_gettop(L);
    for (int event = 0; event < 3; ++event) {
        lua_rawgeti(L, entries.index, event + 1);
        entries.library[event] = lua_tocfunction(L, -1);
        lua_pop(L, 1);
    }
    return entries;
}

// Replaces, in the metatable at `mtIndex`, each library handler of the
// checked events by its checked entry.
void guardMetatable(lua_State* L, int mtIndex, const CheckedEntries& entries) {
    if (!entries.index) return;
    mtIndex = lua_absindex_compat(L, mtIndex);
    for (int event = 0; event < 3; ++event) {
        if (!entries.library[event]) continue;
        lua_rawgeti(L, entries.index, event + 7);
        lua_rawget(L, mtIndex);  // present
        const bool isLibrary = lua_tocfunction(L, -1) == entries.library[event];
        lua_pop(L, 1);
        if (!isLibrary) continue;
        lua_rawgeti(L, entries.index, event + 7);
        lua_rawgeti(L, entries.index, event + 4);
        lua_rawset(L, mtIndex);
    }
}

// Calls the library's function (upvalue 1) with copies of the arguments, so
// they stay where they are; its results end up on top.
int callLibraryEvent(lua_State* L, int results) {
    const int argc = lua_gettop(L);
    lua_pushvalue(L, lua_upvalueindex(1));
    for (int i = 1; i <= argc; ++i) lua_pushvalue(L, i);
    lua_call(L, argc, results);
    return results;
}

// The library reads its key (and value) below the top it was given: called
// directly with fewer arguments than Lua passes, it reads outside the stack.
int checkedIndexEvent(lua_State* L) {
    if (lua_gettop(L) < 2) return luaL_error(L, "Invalid call of __index: object and key expected.");
    lua_settop(L, 2);
    const int keyType = lua_type(L, 2);
    if (lua_istable(L, 1) && keyType != LUA_TSTRING && keyType != LUA_TNUMBER) {
        // A class table read with any other key (cc.Node[f]): the library
        // would hand the read to the base's __index with the same table,
        // which hands it on again until the stack overflows. A class table
        // answers with its own entries only, and __index runs when it has
        // none under the key.
        lua_pushnil(L);
        return 1;
    }
    return callLibraryEvent(L, 1);
}

int checkedNewIndexEvent(lua_State* L) {
    if (lua_gettop(L) < 3)
        return luaL_error(L, "Invalid call of __newindex: object, key and value expected.");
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
    callLibraryEvent(L, 0);
    // The library makes a peer on the first field stored on an object: the
    // mirror must know it so that reads see it.
    if (lua_type(L, 1) == LUA_TUSERDATA) followPeer(L, 1);
    return 0;
}

// The library reads a pointer out of whatever argument 1 is.
int checkedGcEvent(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) < sizeof(void*))
        return luaL_error(L, "Invalid argument #1 to __gc: object expected.");
    lua_settop(L, 1);
    return callLibraryEvent(L, 0);
}

// tolua.inherit(luaObject, cObject) stores into the second value from the
// top without looking at it.
int checkedInherit(lua_State* L) {
    const int argc = lua_gettop(L);
    if (argc < 2 || !lua_istable(L, argc - 1))
        return luaL_error(L, "Invalid argument #1 to inherit: table expected.");
    return callLibraryEvent(L, 0);
}

// The Lua class under which the object at `index` truly is: its userdata's
// class, or, for a reference-counted object, its most derived registered
// class. Null when the value is no live object of a registered class.
const char* dynamicClassOf(lua_State* L, int index) {
    if (lua_type(L, index) != LUA_TUSERDATA || lua_objlen(L, index) < sizeof(void*)) return nullptr;
    void* object = *static_cast<void**>(lua_touserdata(L, index));
    if (!object || !lua_getmetatable(L, index)) return nullptr;
    lua_pushvalue(L, -1);
    lua_rawget(L, LUA_REGISTRYINDEX);  // mt name
    const char* present = lua_tostring(L, -1);
    lua_pop(L, 1);
    if (!present) {
        lua_pop(L, 1);
        return nullptr;
    }
    // Strings of class names live as long as the registry entry: the
    // pointer stays valid after the pop.
    const bool isRef = std::strcmp(present, "cc.Ref") == 0 || isListedBase(L, -1, "cc.Ref");
    lua_pop(L, 1);
    return isRef ? lookup_lua_type_name(L, static_cast<veng::Ref*>(object), present) : present;
}

// tolua.cast(object, className): the library trusts the name and the
// object. The cast gives nil unless the name is a registered class and the
// object truly is of that class or of one derived from it.
int checkedCast(lua_State* L) {
    const char* target = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
    const char* dynamic = target ? dynamicClassOf(L, 1) : nullptr;
    bool fits = false;
    if (dynamic) {
        luaL_getmetatable(L, target);
        const bool registered = lua_istable(L, -1);
        lua_pop(L, 1);
        if (registered) {
            fits = std::strcmp(dynamic, target) == 0;
            if (!fits) {
                luaL_getmetatable(L, dynamic);
                fits = lua_istable(L, -1) && isListedBase(L, -1, target);
                lua_pop(L, 1);
            }
        }
    }
    if (!fits) {
        lua_pushnil(L);
        return 1;
    }
    lua_settop(L, 2);
    return callLibraryEvent(L, 1);
}

// Replaces tolua.<name> by `checked`, with the library's function as its
// upvalue; does nothing when the library's is missing or already replaced.
void replaceToluaFunction(lua_State* L, const char* name, lua_CFunction checked) {
    lua_getglobal(L, "tolua");
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    if (!lua_iscfunction(L, -1) || lua_tocfunction(L, -1) == checked) {
        lua_pop(L, 2);
        return;
    }
    lua_pushcclosure(L, checked, 1);
    lua_pushstring(L, name);
    lua_insert(L, -2);
    lua_rawset(L, -3);
    lua_pop(L, 1);
}

}  // namespace

void toluafix_guard_class(lua_State* L, const char* luaClass) {
    const CheckedEntries entries = openCheckedEntries(L);
    luaL_getmetatable(L, luaClass);
    if (lua_istable(L, -1)) guardMetatable(L, -1, entries);
    lua_pop(L, 1);
    // Its const twin, which tolua++ declares with it.
    binding::push_const_class_name(L, luaClass);
    lua_rawget(L, LUA_REGISTRYINDEX);
    if (lua_istable(L, -1)) guardMetatable(L, -1, entries);
    lua_pop(L, 2);
}

void toluafix_guard_classes(lua_State* L) {
    const CheckedEntries entries = openCheckedEntries(L);
    // Every class metatable is registered both ways: registry[name] = mt
    // and registry[mt] = name. The common class goes last: it is where the
    // library's handlers are read from.
    lua_pushnil(L);
    while (lua_next(L, LUA_REGISTRYINDEX)) {  // key value
        if (lua_type(L, -2) == LUA_TSTRING && lua_istable(L, -1)) {
            lua_pushvalue(L, -1);
            lua_rawget(L, LUA_REGISTRYINDEX);
            const bool isClass = lua_rawequal(L, -1, -3) != 0;
            lua_pop(L, 1);
            if (isClass && std::strcmp(lua_tostring(L, -2), kCommonClass) != 0)
                guardMetatable(L, -1, entries);
        }
        lua_pop(L, 1);
    }
    if (pushRegistryTable(L, kCommonClass)) guardMetatable(L, -1, entries);
    lua_pop(L, 2);
}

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

void toluafix_open_maps(lua_State* L) {
    createRegistryTable(L, kPtrMapping);
    createRegistryTable(L, kTypeMapping);
    createRegistryTable(L, kFunctionMapping);
}

void toluafix_open_tolua(lua_State* L) {
    tolua_open(L);
    openPeerIndex(L);
    replaceToluaFunction(L, "inherit", checkedInherit);
    replaceToluaFunction(L, "cast", checkedCast);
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
        std::printf("[LUA ERROR] remove CCObject with NULL type, refid: %d, ptr: %p\n", luaId, ptr);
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

int toluafix_store_function(lua_State* L, int index, int /*unused*/) {
    if (!lua_isfunction(L, index)) return 0;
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
    if (functionId > 0) {
        lua_pushnil(L);
        lua_rawseti(L, LUA_REGISTRYINDEX, toluafix_function_key(functionId));
    }
}

int toluafix_check_function(lua_State* L, int index, const char* /*typeName*/, int /*def*/,
                            tolua_Error* err) {
    int top = lua_gettop(L);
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
            matchMetatableToPeer(L, -1);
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

int tolua_fn_getcfunction(lua_State* L) {
    if (!lua_isstring(L, 2)) return luaL_error(L, "Invalid argument #2 to getcfunction: string expected.");
    if (!lua_getmetatable(L, 1))
        return luaL_error(L, "Invalid argument #1 to getcfunction: class or object expected.");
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
    if (!lua_getmetatable(L, 1))
        return luaL_error(L, "Invalid argument #1 to iskindof: class or object expected.");
    lua_pop(L, 1);
    tolua_Error err;
    int top = lua_gettop(L);
    int isKind = tolua_isusertype(L, 1, typeName, 0, &err);
    lua_settop(L, top);  // a "no" from tolua++ can leave values behind
    lua_pushboolean(L, isKind);
    return 1;
}

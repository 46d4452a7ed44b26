#include "runtime/ClassEvents.h"

#include <cstring>

#include "engine/base/Ref.h"
#include "runtime/ConstClassNames.h"
#include "runtime/EntryRoom.h"
#include "runtime/LuaTypeNames.h"
#include "runtime/Messages.h"
#include "runtime/RegistryTables.h"
#include "runtime/TwinMetatables.h"

using namespace registry_tables;
using twin_metatables::checkedNewIndexEvent;

namespace {

// The library's handlers of the class events that the host checks, as the
// class every other class ends in ("tolua_commonclass") holds them: the
// values themselves, some being closures with upvalues of this state. The
// events after the first three are the operators and the call, each of
// which runs a class's own function (".add", ".call", ...) from C.
const char* const kCheckedEvents[] = {"__index", "__newindex", "__gc", "__call", "__add",
                                      "__sub",   "__mul",      "__div", "__lt",   "__le",
                                      "__eq"};
constexpr int kEventCount = sizeof kCheckedEvents / sizeof kCheckedEvents[0];
constexpr int kFirstOperator = 3;
// The order in which the library sets the events on a new class metatable
// (tolua_classevents), by their places above. Set in this order on a table
// of the same size, the checked entries take the places in its hash that
// the library's own handlers would take before a guard replaced them in
// place: in any one state, pairs() lists a class metatable's keys as it
// would had the library set its events. That order is neither this one nor
// the same from state to state: pairs() follows LuaJIT's string hashes,
// which each state seeds anew, so it differs from run to run whoever sets
// the events.
constexpr int kLibraryOrder[kEventCount] = {0, 1, 4, 5, 6, 7, 8, 9, 10, 3, 2};

int checkedIndexEvent(lua_State* L);
int checkedGcEvent(lua_State* L);
int checkedOperatorEvent(lua_State* L);

lua_CFunction checkedEventFor(int event) {
    switch (event) {
        case 0:
            return checkedIndexEvent;
        case 1:
            return checkedNewIndexEvent;
        case 2:
            return checkedGcEvent;
        default:
            return checkedOperatorEvent;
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

// Where a state keeps its checked entries: [1..n] the library's handlers of
// the n checked events, [n+1..2n] our checked closures over them,
// [2n+1..3n] the events' names (interned once, not at every guard),
// [3n+1..4n] what a guarded class metatable holds for each event (the
// checked closure, or the library's handler where there is none). One
// closure per event serves every class, so guarding a class allocates
// nothing; the table is made on the first guard after the library has
// opened.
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
    lua_createtable(L, 4 * kEventCount, 0);
    for (int event = 0; event < kEventCount; ++event) {
        lua_pushstring(L, kCheckedEvents[event]);
        lua_rawseti(L, -2, event + 2 * kEventCount + 1);
        pushLibraryEvent(L, event);  // entries library
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, event + 3 * kEventCount + 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            continue;
        }
        // An operator's checked entry calls the library's handler in its
        // own frame, which only a handler without upvalues allows.
        if (event >= kFirstOperator && lua_getupvalue(L, -1, 1)) {
            lua_pop(L, 2);
            continue;
        }
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, event + 1);
        lua_pushcclosure(L, checkedEventFor(event), 1);
        lua_pushvalue(L, -1);
        lua_rawseti(L, -3, event + kEventCount + 1);
        lua_rawseti(L, -2, event + 3 * kEventCount + 1);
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
    lua_CFunction library[kEventCount] = {};
};

// Pushes the state's checked entries and reads them; pop them when done.
CheckedEntries openCheckedEntries(lua_State* L) {
    CheckedEntries entries;
    pushCheckedEntries(L);
    if (!lua_istable(L, -1)) return entries;
    entries.index = lua_gettop(L);
    for (int event = 0; event < kEventCount; ++event) {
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
    for (int event = 0; event < kEventCount; ++event) {
        if (!entries.library[event]) continue;
        const int name = event + 2 * kEventCount + 1;
        lua_rawgeti(L, entries.index, name);
        lua_rawget(L, mtIndex);  // present
        const bool isLibrary = lua_tocfunction(L, -1) == entries.library[event];
        lua_pop(L, 1);
        if (!isLibrary) continue;
        lua_rawgeti(L, entries.index, name);
        lua_rawgeti(L, entries.index, event + kEventCount + 1);
        lua_rawset(L, mtIndex);
    }
}

// The library reads its key (and value) below the top it was given: called
// directly with fewer arguments than Lua passes, it reads outside the stack.
// Like every entry from a script, it asks first for the stack room of the
// deepest walk (EntryRoom.h): a C variable's getter runs from it, and a
// peer's __index runs Lua from C.
int checkedIndexEvent(lua_State* L) {
    binding::check_entry_room(L);
    if (lua_gettop(L) < 2) binding::raise_invalid_call_of(L, "__index", "object and key");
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
    return callLibraryFunction(L, 1);
}

// The library reads a pointer out of whatever argument 1 is.
int checkedGcEvent(lua_State* L) {
    if (lua_type(L, 1) != LUA_TUSERDATA || lua_objlen(L, 1) < sizeof(void*))
        binding::raise_invalid_argument_to(L, 1, "__gc", "object");
    lua_settop(L, 1);
    return callLibraryFunction(L, 0);
}

// The operators and the call run a class's own function from C: nested (an
// ".add" that adds again), each level takes C stack that Lua's own limit
// does not count. Each asks for the room first, as every entry from a
// script does, then runs the library's handler (upvalue 1, a plain C
// function) in its own frame, which costs no call through Lua.
int checkedOperatorEvent(lua_State* L) {
    binding::check_entry_room(L);
    return lua_tocfunction(L, lua_upvalueindex(1))(L);
}

// tolua.inherit(luaObject, cObject) stores into the second value from the
// top without looking at it.
int checkedInherit(lua_State* L) {
    const int argc = lua_gettop(L);
    if (argc < 2 || !lua_istable(L, argc - 1)) binding::raise_invalid_argument_to(L, 1, "inherit", "table");
    return callLibraryFunction(L, 0);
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
    return callLibraryFunction(L, 1);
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

bool toluafix_set_class_events(lua_State* L) {
    pushCheckedEntries(L);  // mt entries
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return false;
    }
    for (int event : kLibraryOrder) {
        lua_rawgeti(L, -1, event + 2 * kEventCount + 1);
        lua_rawgeti(L, -2, event + 3 * kEventCount + 1);
        lua_rawset(L, -4);
    }
    lua_pop(L, 1);
    return true;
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

void toluafix_check_tolua_functions(lua_State* L) {
    replaceToluaFunction(L, "inherit", checkedInherit);
    replaceToluaFunction(L, "cast", checkedCast);
}

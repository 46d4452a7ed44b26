#include "runtime/ClassMetatables.h"

#include "runtime/ClassEvents.h"
#include "runtime/ConstClassNames.h"

// tolua++'s own setter of the class events on the table at the top of the
// stack: exported by the library, not declared by its public header.
extern "C" void tolua_classevents(lua_State* L);

namespace binding {

namespace {

// The events tolua++ sets on every class metatable (__index, __newindex,
// __call, __add, __sub, __mul, __div, __lt, __le, __eq, __gc) and the
// tolua_ubox table its class declaration adds.
constexpr int kLibraryKeys = 12;

bool registered(lua_State* L, const char* name) {
    lua_getfield(L, LUA_REGISTRYINDEX, name);
    const bool found = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return found;
}

// Makes the metatable named by the string at the top and leaves it there
// in place of the name. Its events are the checked entries, set as the
// library sets its own (false when the library's had to be set, to be
// guarded later).
bool make_metatable(lua_State* L, int keys) {
    lua_createtable(L, 0, kLibraryKeys + keys);  // name mt
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);  // registry[name] = mt
    lua_pushvalue(L, -1);
    lua_pushvalue(L, -3);
    lua_rawset(L, LUA_REGISTRYINDEX);  // registry[mt] = name
    const bool checked = toluafix_set_class_events(L);
    if (!checked) tolua_classevents(L);
    lua_replace(L, -2);
    return checked;
}

// How many supers the class named by the string at the top has (none when
// it is not registered); pops the name.
int super_count(lua_State* L, int supers) {
    lua_rawget(L, LUA_REGISTRYINDEX);
    lua_rawget(L, supers);
    int count = 0;
    if (lua_istable(L, -1)) {
        lua_pushnil(L);
        while (lua_next(L, -2)) {
            ++count;
            lua_pop(L, 1);
        }
    }
    lua_pop(L, 1);
    return count;
}

}  // namespace

bool make_class_metatables(lua_State* L, const char* luaClass, const char* luaBase, int methods,
                           bool hasVariables, bool hasCollector) {
    push_const_class_name(L, luaClass);  // constName
    if (registered(L, luaClass) || registered(L, lua_tostring(L, -1))) {
        // Declared before: tolua++ adds to what is there.
        lua_pop(L, 1);
        return false;
    }
    if (!luaBase) luaBase = "";
    const int collector = hasCollector ? 1 : 0;
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_super");  // constName supers
    const int supers = lua_gettop(L);
    lua_pushstring(L, luaClass);
    const bool checked =
        make_metatable(L, methods + (hasVariables ? 2 : 0) + collector);  // constName supers mt
    // The class's supers: its base, the base's supers, and its const twin,
    // which the library maps only when it makes both metatables itself.
    lua_pushstring(L, luaBase);
    const int classSupers = super_count(L, supers) + 2;
    lua_pushvalue(L, -1);
    lua_createtable(L, 0, classSupers);
    lua_pushvalue(L, supers - 1);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_rawset(L, supers);  // tolua_super[mt] = {[constName] = true}
    lua_pop(L, 1);          // constName supers
    // The twin's supers: its base's twin and that twin's supers.
    push_const_class_name(L, luaBase);
    const int constSupers = super_count(L, supers) + 1;
    lua_pushvalue(L, supers - 1);
    const bool constChecked = make_metatable(L, collector);  // constName supers constMt
    lua_createtable(L, 0, constSupers);
    lua_rawset(L, supers);
    lua_pop(L, 2);
    return checked && constChecked;
}

}  // namespace binding

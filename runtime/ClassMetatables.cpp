#include "runtime/ClassMetatables.h"

#include <cstring>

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
// in place of the name.
void make_metatable(lua_State* L, int keys) {
    lua_createtable(L, 0, kLibraryKeys + keys);  // name mt
    lua_pushvalue(L, -2);
    lua_pushvalue(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);  // registry[name] = mt
    lua_pushvalue(L, -1);
    lua_pushvalue(L, -3);
    lua_rawset(L, LUA_REGISTRYINDEX);  // registry[mt] = name
    tolua_classevents(L);
    lua_replace(L, -2);
}

}  // namespace

void make_class_metatables(lua_State* L, const char* luaClass, int methods, bool hasVariables,
                           bool hasCollector) {
    push_const_class_name(L, luaClass);  // constName
    if (registered(L, luaClass) || registered(L, lua_tostring(L, -1))) {
        // Declared before: tolua++ adds to what is there.
        lua_pop(L, 1);
        return;
    }
    const int collector = hasCollector ? 1 : 0;
    lua_pushstring(L, luaClass);
    make_metatable(L, methods + (hasVariables ? 2 : 0) + collector);  // constName mt
    // A class made with its twin counts the twin among its supers, and the
    // library maps that only when it makes both itself.
    lua_getfield(L, LUA_REGISTRYINDEX, "tolua_super");
    lua_pushvalue(L, -2);
    lua_createtable(L, 0, 1);
    lua_pushvalue(L, -5);
    lua_pushboolean(L, 1);
    lua_rawset(L, -3);
    lua_rawset(L, -3);  // tolua_super[mt] = {[constName] = true}
    lua_pop(L, 2);      // constName
    make_metatable(L, collector);
    lua_pop(L, 1);
}

void push_const_class_name(lua_State* L, const char* luaClass) {
    // Made in a buffer: formatting it costs more than interning it.
    static const char kPrefix[] = "const ";
    constexpr std::size_t kPrefixLength = sizeof kPrefix - 1;
    char name[256];
    const std::size_t length = std::strlen(luaClass);
    if (length > sizeof name - kPrefixLength) {
        lua_pushfstring(L, "%s%s", kPrefix, luaClass);
        return;
    }
    std::memcpy(name, kPrefix, kPrefixLength);
    std::memcpy(name + kPrefixLength, luaClass, length);
    lua_pushlstring(L, name, kPrefixLength + length);
}

}  // namespace binding

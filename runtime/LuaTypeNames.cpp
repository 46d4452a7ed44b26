/*
 * Forwards each type-name call to the record of L's state, so states never see each other's names.
 */
#include "runtime/LuaTypeNames.h"

#include "runtime/LuaRuntime.h"

LuaTypeNameMap& luaTypeByRttiName(lua_State* L) { return LuaRuntime::of(L).byRttiName; }

LuaTypeNameMap& luaTypeByClassName(lua_State* L) { return LuaRuntime::of(L).byClassName; }

const char* lua_type_name_for_rtti(lua_State* L, const char* rttiName) {
    return LuaRuntime::of(L).luaTypeForRtti(rttiName);
}

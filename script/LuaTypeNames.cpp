#include "script/LuaTypeNames.h"

LuaTypeNameMap luaTypeByRttiName;
LuaTypeNameMap luaTypeByClassName;

const char* lua_type_name_for_rtti(const char* rttiName) {
    if (!rttiName || luaTypeByRttiName.empty())
        return nullptr;
    // One reused key buffer: lookups run on every object push, and assign()
    // keeps its capacity, so steady-state lookups allocate nothing.
    static std::string key;
    key.assign(rttiName);
    auto it = luaTypeByRttiName.find(key);
    return it == luaTypeByRttiName.end() ? nullptr : it->second.c_str();
}

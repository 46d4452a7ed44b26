#include "script/LuaTypeNames.h"

#include <cstdint>

LuaTypeNameMap luaTypeByRttiName;
LuaTypeNameMap luaTypeByClassName;

namespace {

const char* findByRttiName(const char* rttiName) {
    // One reused key buffer: lookups run on every object push, and assign()
    // keeps its capacity, so steady-state lookups allocate nothing.
    static std::string key;
    key.assign(rttiName);
    auto it = luaTypeByRttiName.find(key);
    return it == luaTypeByRttiName.end() ? nullptr : it->second.c_str();
}

}  // namespace

// Every object push asks this. A run-time type name is one pointer per class
// for the life of the process, so the answers are kept in a small table keyed
// by that pointer and thrown away whenever the map changes.
const char* lua_type_name_for_rtti(const char* rttiName) {
    if (!rttiName || luaTypeByRttiName.empty()) return nullptr;
    struct Entry {
        const char* rttiName = nullptr;
        const char* luaName = nullptr;
        unsigned generation = 0;
    };
    static Entry cache[256];
    unsigned generation = luaTypeByRttiName.generation();
    Entry& entry = cache[(reinterpret_cast<uintptr_t>(rttiName) >> 4) & 255u];
    if (entry.rttiName != rttiName || entry.generation != generation)
        entry = Entry{rttiName, findByRttiName(rttiName), generation};
    return entry.luaName;
}

#include "runtime/LuaRuntime.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// The registry key of the full userdata that holds a state's record.
char recordKey;

unsigned classCount = 0;

// The records of the states that are open. A record is reached through its
// state's registry, which lives in memory Lua maps itself; this list keeps
// the records of states still open at exit visibly owned. Never destroyed:
// a state may close during the process's own teardown.
std::vector<LuaRuntime*>& openRecords() {
    static auto* records = new std::vector<LuaRuntime*>();
    return *records;
}

}  // namespace

unsigned LuaRuntime::newClassIndex() { return classCount++; }

void LuaRuntime::growSelfCaches(unsigned classIndex) {
    // Every class numbered so far at once: a state's first calls then find
    // their caches without growing the list again.
    unsigned size = classCount > classIndex ? classCount : classIndex + 1;
    _selfCaches.resize(size);
}

LuaRuntime& LuaRuntime::find(lua_State* L, const void* registry) {
    lua_pushlightuserdata(L, &recordKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    auto** slot = static_cast<LuaRuntime**>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    // No slot: the state's first use. An empty slot: the state is closing,
    // and a collector that runs after the record's own asks again.
    LuaRuntime* record = slot && *slot ? *slot : make(L);
    if (slot && !*slot) record->_madeWhileClosing = true;
    if (!record->_mainThread && !record->_madeWhileClosing) {
        if (lua_pushthread(L) == 1) record->_mainThread = L;
        lua_pop(L, 1);
    }
    _lastRegistry = registry;
    _lastMainThread = record->_mainThread;
    _last = record;
    return *record;
}

void LuaRuntime::dropObjectHandlers(const void* object) {
    // Releasing a function only clears its slot: no state opens or closes
    // meanwhile, so the list stays as it is.
    for (LuaRuntime* record : openRecords()) {
        if (!record->scriptReferences.empty()) record->scriptReferences.erase(object);
        if (record->_extension) record->_extension->objectDying(object);
    }
}

LuaRuntime* LuaRuntime::make(lua_State* L) {
    auto* record = new LuaRuntime();
    openRecords().push_back(record);
    // Handlers are called and released through the state's main thread; a
    // coroutine that asks first is kept from the collector for as long as
    // the state lives (the host names the main thread as it opens a state).
    record->_link->state = L;
    if (lua_pushthread(L) == 1)
        lua_pop(L, 1);
    else
        luaL_ref(L, LUA_REGISTRYINDEX);
    lua_pushlightuserdata(L, &recordKey);
    *static_cast<LuaRuntime**>(lua_newuserdata(L, sizeof(LuaRuntime*))) = record;
    lua_createtable(L, 0, 2);
    lua_pushcfunction(L, drop);
    lua_setfield(L, -2, "__gc");
    lua_pushboolean(L, 0);  // getmetatable shows scripts nothing to call
    lua_setfield(L, -2, "__metatable");
    lua_setmetatable(L, -2);
    lua_rawset(L, LUA_REGISTRYINDEX);
    return record;
}

int LuaRuntime::drop(lua_State* L) {
    // Only the registry's own entry: a script can reach this function and
    // hand it any other value.
    lua_pushlightuserdata(L, &recordKey);
    lua_rawget(L, LUA_REGISTRYINDEX);
    const bool own = lua_type(L, 1) == LUA_TUSERDATA && lua_rawequal(L, 1, -1);
    lua_pop(L, 1);
    if (!own) return 0;
    auto** slot = static_cast<LuaRuntime**>(lua_touserdata(L, 1));
    LuaRuntime* record = *slot;
    *slot = nullptr;
    if (record == _last) {
        _last = nullptr;
        _lastRegistry = nullptr;
        _lastMainThread = nullptr;
    }
    auto& records = openRecords();
    records.erase(std::remove(records.begin(), records.end(), record), records.end());
    // The state is closing: the handlers dropped with the record have nothing
    // left to release, and any that outlive it must not reach it.
    record->_link->state = nullptr;
    record->_link->caller = nullptr;
    delete record;
    return 0;
}

// Every object push asks this. A run-time type name is one pointer per class
// for the life of the process, so the answers are kept in a small table keyed
// by that pointer and thrown away whenever the map changes.
const char* LuaRuntime::luaTypeForRtti(const char* rttiName) {
    if (!rttiName || byRttiName.empty()) return nullptr;
    const unsigned generation = byRttiName.generation();
    RttiAnswer& answer = _rttiAnswers[(reinterpret_cast<uintptr_t>(rttiName) >> 4) & 255u];
    if (answer.rttiName != rttiName || answer.generation != generation) {
        _rttiKey.assign(rttiName);
        auto it = byRttiName.find(_rttiKey);
        answer = RttiAnswer{rttiName, it == byRttiName.end() ? nullptr : it->second.c_str(), generation};
    }
    return answer.luaName;
}

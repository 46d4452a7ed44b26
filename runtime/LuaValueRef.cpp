/*
 * Keeps one Lua value alive through a registry reference and releases it exactly once. The holder
 * pairs the reference with the state's shared link, and each use checks the link first, because a
 * closed state leaves it empty.
 */
#include "runtime/LuaValueRef.h"

#include <utility>

#include <lua.hpp>

#include "runtime/LuaRuntime.h"

namespace {

// luaL_ref's own "nothing kept" answers (nil values and failures).
bool isKept(int ref) { return ref != LUA_NOREF && ref != LUA_REFNIL; }

}  // namespace

LuaValueRef::LuaValueRef(std::shared_ptr<LuaStateLink> link, int ref) noexcept
    : _link(std::move(link)), _ref(ref) {}

// luaL_ref pops the pushed copy, so the stack ends as it began. A nil value gives LUA_REFNIL and
// thus an empty holder.
LuaValueRef LuaValueRef::store(lua_State* L, int index) {
    if (!L) return LuaValueRef();
    lua_pushvalue(L, index);
    const int ref = luaL_ref(L, LUA_REGISTRYINDEX);
    if (!isKept(ref)) return LuaValueRef();
    return LuaValueRef(LuaRuntime::of(L).link(), ref);
}

LuaValueRef::LuaValueRef(LuaValueRef&& other) noexcept : _link(std::move(other._link)), _ref(other._ref) {
    other._ref = 0;
}

// Resetting before the self test would release the very value being assigned.
LuaValueRef& LuaValueRef::operator=(LuaValueRef&& other) noexcept {
    if (this == &other) return *this;
    reset();
    _link = std::move(other._link);
    _ref = other._ref;
    other._ref = 0;
    return *this;
}

LuaValueRef::~LuaValueRef() { reset(); }

bool LuaValueRef::push(lua_State* L) const {
    if (!*this || !L || _link->state != L) return false;
    lua_rawgeti(L, LUA_REGISTRYINDEX, _ref);
    return true;
}

void LuaValueRef::reset() noexcept {
    const std::shared_ptr<LuaStateLink> link = std::move(_link);
    const int ref = _ref;
    _ref = 0;
    if (link && link->state && isKept(ref)) luaL_unref(link->state, LUA_REGISTRYINDEX, ref);
}

// The link must be tested too: an empty holder's _ref is 0, which isKept accepts.
LuaValueRef::operator bool() const noexcept { return _link && _link->state && isKept(_ref); }

// Puts a Lua stack back at a level when it goes out of scope: the one way the
// host and the bindings restore the stack. A delivery made while a binding
// runs leaves that binding's slots where they were, and a call that found
// nothing to call leaves nothing behind, on every path out.
//
// The level is the top the guard found, or one given below it (the level
// under values already pushed, which the guarded code consumes). A Lua error
// must not pass through a guard: the stack it would cut holds the error
// value. Code that raises does so once its guards have ended, as the
// bindings raise once their C++ values have.
#pragma once

#include <lua.hpp>

class StackGuard {
public:
    explicit StackGuard(lua_State* L) noexcept : _L(L), _level(lua_gettop(L)) {}
    StackGuard(lua_State* L, int level) noexcept : _L(L), _level(level) {}
    StackGuard(const StackGuard&) = delete;
    StackGuard& operator=(const StackGuard&) = delete;
    ~StackGuard() { lua_settop(_L, _level); }

    // The level the stack goes back to.
    int level() const noexcept { return _level; }

private:
    lua_State* const _L;
    const int _level;
};

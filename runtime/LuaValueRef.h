// A Lua value of any type kept by native code: the owner of one registry
// reference in the state the value came from. Functions that native code
// calls back are LuaHandlers; this holds what goes with them (a table handed
// to a callback, say).
//
// Move-only: the reference is released when the holder is reset, replaced
// or destroyed. Once its state has closed, the reference went with it, and
// the holder neither pushes nor releases anything.
#pragma once

#include <memory>

struct lua_State;
struct LuaStateLink;

class LuaValueRef {
public:
    LuaValueRef() noexcept = default;
    // Keeps the value at `index` of `L` (which stays on the stack).
    static LuaValueRef store(lua_State* L, int index);

    LuaValueRef(LuaValueRef&& other) noexcept;
    LuaValueRef& operator=(LuaValueRef&& other) noexcept;
    LuaValueRef(const LuaValueRef&) = delete;
    LuaValueRef& operator=(const LuaValueRef&) = delete;
    ~LuaValueRef();

    // Pushes the value onto `L` and answers true when it is held in L's
    // state; pushes nothing otherwise.
    bool push(lua_State* L) const;
    void reset() noexcept;
    explicit operator bool() const noexcept;

private:
    LuaValueRef(std::shared_ptr<LuaStateLink> link, int ref) noexcept;

    std::shared_ptr<LuaStateLink> _link;
    int _ref = 0;
};

// How a stored function is called: a delivery. Its frame goes on the
// function's state first (the deliveries' message handler, then the
// function stored under an id), its arguments above it, and the host's
// caller makes the protected call; when the delivery ends, the stack is
// back at the level it found, so a delivery made while a binding runs
// leaves that binding's slots where they were.
//
// The runtime keeps the two registry slots a delivery reads (the message
// handler, and the name of the scripts' own handler kept as a Lua string)
// with the state's link; the host asks for them once when it opens a state.
#pragma once

#include <optional>

#include <lua.hpp>

#include "runtime/LuaHandler.h"
#include "runtime/LuaRuntime.h"
#include "runtime/StackGuard.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "runtime/tolua_fix.h"

// What runs a state's deliveries: the host's stack over the state. The
// runtime pushes the frame and the arguments and puts the stack back; the
// host makes the protected call, counted as a script call.
class LuaHandlerCaller {
public:
    // Calls, protected, the function of the frame at `frame` (its message
    // handler at `frame`, the function above it; an index as the stack
    // stands before the call, absolute or counted from the top) with the
    // `argCount` values above the function, asking for `resultCount`
    // results. True when the function returned: its results then lie above
    // the message handler, and the error otherwise.
    virtual bool runDelivery(lua_State* L, int frame, int argCount, int resultCount) = 0;

protected:
    ~LuaHandlerCaller() = default;
};

// Makes L's slots in a state whose base library is open and in which no
// script has run yet; a later call answers the same slots. `reportUnhandled`
// receives an error (its one argument) when the scripts have no handler.
DeliverySlots open_delivery_slots(lua_State* L, lua_CFunction reportUnhandled);

// Pushes the scripts' message handler when "__G__TRACKBACK__" is a function.
// The read is raw, and made on every call, so a script that replaces it is
// heard at once: it runs outside any protected call, where an erroring
// __index on the globals (a "strict" module) would abort the process.
inline bool push_script_traceback(lua_State* L, int tracebackName) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, tracebackName);
    lua_rawget(L, LUA_GLOBALSINDEX);
    if (lua_type(L, -1) == LUA_TFUNCTION) return true;
    lua_pop(L, 1);
    return false;
}

// A delivery's frame: the message handler, then the function stored under
// the id (nil when it holds none), each one registry read.
inline void push_delivery_frame(lua_State* L, int messageHandler, int functionId) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, messageHandler);
    toluafix_push_stored_function(L, functionId);
}

// Whether the frame's function slot, at `index`, holds a function. The
// functions' slots hold functions or nothing, so a value's truth tells, and
// costs less to ask than its type.
inline bool delivery_function_found(lua_State* L, int index) { return lua_toboolean(L, index) != 0; }

// The integer a call answers for its first result, at `index`: a number
// (or a string that is one) as a 32-bit integer, a boolean as 1 or 0,
// anything else 0.
inline int delivery_result(lua_State* L, int index) {
    // Most handlers return a number or nothing: one type test settles them.
    switch (lua_type(L, index)) {
        case LUA_TNUMBER:
            return luaconv::to_int32(lua_tonumber(L, index));
        case LUA_TBOOLEAN:
            return lua_toboolean(L, index) ? 1 : 0;
        case LUA_TSTRING:
            return lua_isnumber(L, index) ? luaconv::to_int32(lua_tonumber(L, index)) : 0;
        default:
            return 0;
    }
}

// One call of a stored function through its own state. While it lasts the
// caller pushes the arguments on `state()`; one of the calls runs the
// function; when it ends, the stack is back at the level it found (or,
// made for arguments already pushed, at the level below them). Nothing of
// the handle it was made from is used after it opened, so the call may
// release that handle's owner. No Lua error may pass through it.
class LuaDelivery {
public:
    // Opens a delivery to `function`: its frame goes on the function's
    // state, the arguments above it.
    explicit LuaDelivery(const LuaHandlerRef& function) noexcept;
    // A delivery with the `argCount` values on top of the function's state
    // as its arguments (0 to the stack's height), pushed before it opened:
    // they are copied above the frame, and the stack goes back to the level
    // below them.
    LuaDelivery(const LuaHandlerRef& function, int argCount) noexcept;
    LuaDelivery(const LuaDelivery&) = delete;
    LuaDelivery& operator=(const LuaDelivery&) = delete;

    // Whether a function will be called: its state is open, a host calls
    // there and the id holds a function.
    explicit operator bool() const noexcept { return _caller != nullptr; }
    // The state the arguments go on; null when the handle is empty or its
    // state has closed.
    lua_State* state() const noexcept { return _L; }

    // Calls the function with the `argCount` values pushed since the
    // delivery opened (exactly those: with any other count nothing is
    // called); answers its first result as delivery_result does, 0 on an
    // error or without a function.
    int call(int argCount);
    // The same, reading no result.
    void deliver(int argCount);
    // The same, with the function's `resultCount` results left on top of the
    // stack until the delivery ends; false, with no results, on an error or
    // without a function.
    bool callForResults(int argCount, int resultCount);

private:
    LuaDelivery(const LuaStateLink* link, int functionId, int below) noexcept;
    bool run(int argCount, int resultCount);
    // run, for the handles' own integer deliveries, which push exactly
    // `argCount` values and need no count test.
    bool runPushed(int argCount, int resultCount);
    friend class LuaHandlerRef;

    lua_State* const _L;
    std::optional<StackGuard> _restore;   // none without a state
    LuaHandlerCaller* _caller = nullptr;  // null: nothing is called
    int _frame = 0;
};

// The delivery's steps are written here so that a caller's compiler folds
// them into one function around the host's call: the window message comes
// through them on every mouse move.

inline LuaDelivery::LuaDelivery(const LuaStateLink* link, int functionId, int below) noexcept
    : _L(link ? link->state : nullptr) {
    if (!_L) return;
    _restore.emplace(_L, lua_gettop(_L) - below);
    if (!link->caller || functionId <= 0) return;
    _frame = _restore->level() + below + 1;
    push_delivery_frame(_L, link->slots.messageHandler, functionId);
    if (delivery_function_found(_L, -1)) _caller = link->caller;
}

inline LuaDelivery::LuaDelivery(const LuaHandlerRef& function) noexcept
    : LuaDelivery(function._link.get(), function._id, 0) {}

inline LuaDelivery::LuaDelivery(const LuaHandlerRef& function, int argCount) noexcept
    : LuaDelivery(function._link.get(), function._id, argCount) {
    // Copied above the function rather than moved beneath it: fewer values
    // move.
    if (!_caller) return;
    const int base = _restore->level();
    for (int i = 1; i <= argCount; ++i) lua_pushvalue(_L, base + i);
}

inline bool LuaDelivery::run(int argCount, int resultCount) {
    // Only the arguments may lie above the frame: with any other count the
    // call would take the wrong values, and nothing is called.
    if (argCount < 0 || lua_gettop(_L) - argCount != _frame + 1) _caller = nullptr;
    return runPushed(argCount, resultCount);
}

inline bool LuaDelivery::runPushed(int argCount, int resultCount) {
    // A delivery calls once.
    LuaHandlerCaller* caller = _caller;
    _caller = nullptr;
    return caller && caller->runDelivery(_L, _frame, argCount, resultCount);
}

inline int LuaDelivery::call(int argCount) { return run(argCount, 1) ? delivery_result(_L, -1) : 0; }

inline void LuaDelivery::deliver(int argCount) { run(argCount, 0); }

inline bool LuaDelivery::callForResults(int argCount, int resultCount) {
    return run(argCount, resultCount > 0 ? resultCount : 0);
}

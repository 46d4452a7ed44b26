// A Lua function kept by native code: the owner of one function id in the
// state the function came from, and the handles that reach it without
// owning it.
//
// Whatever calls back into Lua later (a handler filed for an object in the
// handler registry, the socket's status and message handlers, the download
// notifications, the window procedure, the link labels' clicks) keeps a
// LuaHandler instead of a bare id. A Lua function argument becomes one
// through `store`. It is move-only: the id it holds is released when the
// handler is replaced, reset or destroyed, so no path forgets to release it
// and none releases it twice. An empty handler (id 0) is the one meaning of
// "no handler"; calling it does nothing.
//
// A callback that another owner's function serves (the registry's handler
// of an object, an owned handler kept elsewhere) keeps a LuaHandlerRef: the
// same function and state, not owned. Ids are never reused, so a handle
// whose function its owner has released reaches nothing and calls nothing.
//
// Either carries its state: it is called there, with its arguments pushed
// on that state's stack (`state()`), and released there. Once that state has
// closed there is nothing left to release or call, and it does neither. How
// it is called (the protected call with the scripts' message handler) is
// the host's: the state's caller. A LuaDelivery is one such call.
#pragma once

#include <initializer_list>
#include <memory>
#include <optional>

#include <lua.hpp>

#include "runtime/DeliveryFrame.h"
#include "runtime/LuaRuntime.h"
#include "runtime/StackGuard.h"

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

// A stored function, reached without owning it. Copies are cheap and
// independent of the function's owner.
class LuaHandlerRef {
public:
    LuaHandlerRef() noexcept = default;

    // The function stored under `functionId` in L's state by another owner
    // (the engine, which holds the ids its scheduler and events carry).
    static LuaHandlerRef stored(lua_State* L, int functionId);

    explicit operator bool() const noexcept { return _id > 0; }
    // The function id, 0 when empty.
    int id() const noexcept { return _id; }
    // The state the function lives in, where its arguments go; null when
    // empty or once it closed.
    lua_State* state() const noexcept;
    // Compares the id held (0 when empty) with a function id.
    friend bool operator==(const LuaHandlerRef& handler, int functionId) noexcept {
        return handler._id == functionId;
    }
    friend bool operator!=(const LuaHandlerRef& handler, int functionId) noexcept {
        return handler._id != functionId;
    }

    // Calls the function with the `argCount` values on top of its state's
    // stack as its arguments. The arguments are consumed in every case, and
    // the stack is left exactly where it stood below them, whatever the
    // function did. Returns the function's first result as an integer (0
    // when empty or on error). The call may destroy the handler's owner:
    // nothing of `this` is used once the function runs.
    int call(int argCount) const;
    // As call, with the integers as the arguments, pushed after the
    // function so that nothing is moved beneath them (the window message's
    // path, taken for every mouse move), for a caller that does not read the
    // result: nothing converts it.
    void deliverIntegers(std::initializer_list<int> integers) const;

protected:
    LuaHandlerRef(std::shared_ptr<LuaStateLink> link, int id) noexcept;

    std::shared_ptr<LuaStateLink> _link;
    int _id = 0;

    friend class LuaDelivery;
};

// The owner of a stored function.
class LuaHandler : private LuaHandlerRef {
public:
    LuaHandler() noexcept = default;

    // Stores the function at `index` of `L` in L's state and owns its id; an
    // empty handler when the value is not a function. The value stays on
    // the stack.
    static LuaHandler store(lua_State* L, int index);
    // Takes over an id stored in L's state with toluafix_store_function; an
    // id of 0 or below (the older "none" values) gives an empty handler.
    static LuaHandler adopt(lua_State* L, int functionId);
    // Stores the function at `index` of `L` for an engine object, which owns
    // the id from then on and gives it back through the script engine when
    // it lets go (the scheduler's entries, an edit box's handler). 0 when
    // the value is not a function.
    static int storeForEngine(lua_State* L, int index);

    LuaHandler(LuaHandler&& other) noexcept;
    LuaHandler& operator=(LuaHandler&& other) noexcept;
    LuaHandler(const LuaHandler&) = delete;
    LuaHandler& operator=(const LuaHandler&) = delete;
    ~LuaHandler();

    // The function as a handle that does not own it: a callback that this
    // owner's function serves keeps a copy.
    const LuaHandlerRef& borrow() const noexcept { return *this; }

    using LuaHandlerRef::operator bool;
    using LuaHandlerRef::call;
    using LuaHandlerRef::deliverIntegers;
    using LuaHandlerRef::id;
    using LuaHandlerRef::state;
    friend bool operator==(const LuaHandler& handler, int functionId) noexcept {
        return handler.id() == functionId;
    }
    friend bool operator!=(const LuaHandler& handler, int functionId) noexcept {
        return handler.id() != functionId;
    }

    // A second handler for the same function, with an id of its own (a
    // clone's handler lives and dies apart from its source's).
    LuaHandler duplicate() const;

    // Releases the id now and leaves the handler empty.
    void reset() noexcept;
    // Gives the id up without releasing it (for an owner that releases it
    // itself, such as the engine's scheduler); the handler is left empty.
    int release() noexcept;

private:
    LuaHandler(std::shared_ptr<LuaStateLink> link, int id) noexcept;
};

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

// The window message's path, taken for every mouse move: written here so
// that it folds into its caller; every place is counted from the top, so the
// level below the frame need not be asked for, and the frame's values are
// popped by count.
inline void LuaHandlerRef::deliverIntegers(std::initializer_list<int> integers) const {
    const LuaStateLink* link = _link.get();
    lua_State* L = link ? link->state : nullptr;
    if (!L || !link->caller || _id <= 0) return;
    push_delivery_frame(L, link->slots.messageHandler, _id);
    if (!delivery_function_found(L, -1)) {
        lua_pop(L, 2);
        return;
    }
    const int count = static_cast<int>(integers.size());
    for (int value : integers) lua_pushinteger(L, value);
    // Without results the call leaves the message handler, and the error
    // when one came.
    const bool ran = link->caller->runDelivery(L, -(count + 2), count, 0);
    lua_pop(L, ran ? 1 : 2);
}

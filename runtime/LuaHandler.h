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
// the host's: the state's caller (runtime/DeliveryFrame.h).
#pragma once

#include <initializer_list>
#include <memory>

struct lua_State;
struct LuaStateLink;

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
    // path, taken for every mouse move).
    int callWithIntegers(std::initializer_list<int> integers) const;
    // As callWithIntegers, for a caller that does not read the result:
    // nothing converts it.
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
    using LuaHandlerRef::callWithIntegers;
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

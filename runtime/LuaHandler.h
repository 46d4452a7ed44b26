// A Lua function kept by native code: the owner of one function id in the
// state the function came from.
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
// The handler carries its state: it is called and released there. Once
// that state has closed there is nothing left to release or call, and the
// handler does neither. How it is called (the protected call with the
// scripts' message handler) is the host's: the state's caller.
#pragma once

#include <initializer_list>
#include <memory>

struct lua_State;
struct LuaStateLink;

// What calls a state's stored functions: the host's stack over the state.
// Each call leaves the stack where it stood below the function's arguments.
class LuaHandlerCaller {
public:
    // Calls the function stored under `functionId` with the `argCount`
    // values on top of the stack; returns its first result as an integer
    // (0 on an error or without a function).
    virtual int callHandler(int functionId, int argCount) = 0;
    // The two halves of a call whose function goes on the stack before its
    // arguments: openDelivery returns the level found, closeDelivery calls
    // with the `argCount` values pushed since and returns to that level.
    virtual int openDelivery(int functionId) = 0;
    virtual int closeDelivery(int level, int argCount) = 0;
    // Calls the function stored under `functionId` in L, the caller's
    // state, with the integers as its arguments, and reads no result. This
    // one calls through the two halves; the host's stack does it in one
    // step, for the window message's path, taken for every mouse move.
    virtual void deliverIntegers(lua_State* L, int functionId, std::initializer_list<int> integers);
    // Calls the function stored under `functionId` in L with the integers as
    // its arguments, through the two halves; returns its first result as an
    // integer, as closeDelivery does.
    int callWithIntegers(lua_State* L, int functionId, std::initializer_list<int> integers);

protected:
    ~LuaHandlerCaller() = default;
};

class LuaHandler {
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

    explicit operator bool() const noexcept { return _id > 0; }
    // The function id, 0 when empty.
    int id() const noexcept { return _id; }
    // The state the function lives in; null when empty or once it closed.
    lua_State* state() const noexcept;
    // Compares the id held (0 when empty) with a function id.
    friend bool operator==(const LuaHandler& handler, int functionId) noexcept {
        return handler._id == functionId;
    }
    friend bool operator!=(const LuaHandler& handler, int functionId) noexcept {
        return handler._id != functionId;
    }

    // A second handler for the same function, with an id of its own (a
    // clone's handler lives and dies apart from its source's).
    LuaHandler duplicate() const;

    // Releases the id now and leaves the handler empty.
    void reset() noexcept;
    // Gives the id up without releasing it (for an owner that releases it
    // itself, such as the engine's scheduler); the handler is left empty.
    int release() noexcept;

    // Calls the function with the `argCount` values on top of its state's
    // stack as its arguments, through the state's caller. The
    // arguments are consumed in every case, and the stack is left exactly
    // where it stood below them, whatever the function did. Returns the
    // function's first result as an integer (0 when empty or on error).
    // The call may destroy the handler's owner: nothing of `this` is used
    // once the function runs.
    int call(int argCount) const;
    // As call, with the integers as the arguments, pushed after the
    // function so that nothing is moved beneath them (the window message's
    // path, taken for every mouse move).
    int callWithIntegers(std::initializer_list<int> integers) const;
    // As callWithIntegers, for a caller that does not read the result:
    // nothing converts it.
    void deliverIntegers(std::initializer_list<int> integers) const;

private:
    LuaHandler(std::shared_ptr<LuaStateLink> link, int id) noexcept;

    std::shared_ptr<LuaStateLink> _link;
    int _id = 0;
};

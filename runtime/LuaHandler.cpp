#include "runtime/LuaHandler.h"

#include <utility>

#include <lua.hpp>

#include "runtime/LuaRuntime.h"
#include "runtime/tolua_fix.h"

// An empty handler keeps its state too: calling it takes its arguments
// from the stack they were pushed on.
LuaHandler::LuaHandler(std::shared_ptr<LuaStateLink> link, int id) noexcept
    : _link(std::move(link)), _id(id > 0 && _link ? id : 0) {}

LuaHandler LuaHandler::adopt(lua_State* L, int functionId) {
    if (!L) return LuaHandler();
    return LuaHandler(LuaRuntime::of(L).link(), functionId);
}

LuaHandler LuaHandler::store(lua_State* L, int index) {
    return LuaHandler(LuaRuntime::of(L).link(), toluafix_store_function(L, index, 0));
}

int LuaHandler::storeForEngine(lua_State* L, int index) { return store(L, index).release(); }

LuaHandler::LuaHandler(LuaHandler&& other) noexcept : _link(std::move(other._link)), _id(other._id) {
    other._id = 0;
}

LuaHandler& LuaHandler::operator=(LuaHandler&& other) noexcept {
    if (this == &other) return *this;
    // The same function handed over again is kept, not released and then held.
    if (other._id != _id || other._link != _link) reset();
    _link = std::move(other._link);
    _id = other._id;
    other._id = 0;
    return *this;
}

LuaHandler::~LuaHandler() { reset(); }

lua_State* LuaHandler::state() const noexcept { return _id > 0 && _link ? _link->state : nullptr; }

LuaHandler LuaHandler::duplicate() const {
    lua_State* L = state();
    if (!L || _id <= 0) return LuaHandler();
    toluafix_push_function(L, _id);
    LuaHandler copy = store(L, -1);
    lua_pop(L, 1);
    return copy;
}

void LuaHandler::reset() noexcept {
    const int id = _id;
    const std::shared_ptr<LuaStateLink> link = std::move(_link);
    _id = 0;
    if (id > 0 && link && link->state) toluafix_release_function(link->state, id);
}

int LuaHandler::release() noexcept {
    const int id = _id;
    _id = 0;
    _link.reset();
    return id;
}

int LuaHandler::call(int argCount) const {
    // Called through its own state's caller; with nothing to call, the
    // arguments still go from the state they lie on.
    LuaHandlerCaller* caller = _link ? _link->caller : nullptr;
    if (caller && _id > 0) return caller->callHandler(_id, argCount);
    lua_State* L = _link ? _link->state : nullptr;
    if (!L) return 0;
    const int top = lua_gettop(L);
    lua_settop(L, top - (argCount < 0 ? 0 : argCount > top ? top : argCount));
    return 0;
}

int LuaHandler::callWithIntegers(std::initializer_list<int> integers) const {
    LuaHandlerCaller* caller = _link ? _link->caller : nullptr;
    return caller && _id > 0 ? caller->callWithIntegers(_link->state, _id, integers) : 0;
}

void LuaHandler::deliverIntegers(std::initializer_list<int> integers) const {
    LuaHandlerCaller* caller = _link ? _link->caller : nullptr;
    if (caller && _id > 0) caller->deliverIntegers(_link->state, _id, integers);
}

void LuaHandlerCaller::deliverIntegers(lua_State* L, int functionId, std::initializer_list<int> integers) {
    callWithIntegers(L, functionId, integers);
}

int LuaHandlerCaller::callWithIntegers(lua_State* L, int functionId, std::initializer_list<int> integers) {
    const int level = openDelivery(functionId);
    for (int value : integers) lua_pushinteger(L, value);
    return closeDelivery(level, static_cast<int>(integers.size()));
}

/*
 * Implements the handles through which native code keeps and calls a stored Lua function. Each
 * pairs a function id with a shared link to its Lua state, and the link's state pointer goes null
 * when that state closes, so later calls and releases do nothing. Storing or adopting yields the
 * owning kind, whose destructor and move assignment release through reset(), while release() hands
 * the id out instead. Calls go through a LuaDelivery, which restores the stack when it ends.
 */
#include "runtime/LuaHandler.h"

#include <utility>

#include <lua.hpp>

#include "runtime/FunctionStore.h"
#include "runtime/LuaRuntime.h"

// An empty handle keeps its state too: calling it takes its arguments from
// the stack they were pushed on.
LuaHandlerRef::LuaHandlerRef(std::shared_ptr<LuaStateLink> link, int id) noexcept
    : _link(std::move(link)), _id(id > 0 && _link ? id : 0) {}

LuaHandlerRef LuaHandlerRef::stored(lua_State* L, int functionId) {
    if (!L) return LuaHandlerRef();
    return LuaHandlerRef(LuaRuntime::of(L).link(), functionId);
}

lua_State* LuaHandlerRef::state() const noexcept { return _id > 0 && _link ? _link->state : nullptr; }

int LuaHandlerRef::call(int argCount) const {
    // With nothing to call, the arguments still go from the state they lie
    // on.
    lua_State* L = _link ? _link->state : nullptr;
    if (!L) return 0;
    // The count is held between 0 and the stack's height: call(5) with 3 values passes 3, where
    // the delivery would otherwise compute a restore level of 3 - 5 = -2.
    const int height = lua_gettop(L);
    if (argCount > height) argCount = height;
    if (argCount < 0) argCount = 0;
    LuaDelivery delivery(*this, argCount);
    return delivery.call(argCount);
}

int LuaHandlerRef::callWithIntegers(std::initializer_list<int> integers) const {
    LuaDelivery delivery(*this);
    if (!delivery) return 0;
    lua_State* L = delivery.state();
    for (int value : integers) lua_pushinteger(L, value);
    return delivery.runPushed(static_cast<int>(integers.size()), 1) ? delivery_result(L, -1) : 0;
}

LuaHandler::LuaHandler(std::shared_ptr<LuaStateLink> link, int id) noexcept
    : LuaHandlerRef(std::move(link), id) {}

LuaHandler LuaHandler::adopt(lua_State* L, int functionId) {
    if (!L) return LuaHandler();
    return LuaHandler(LuaRuntime::of(L).link(), functionId);
}

LuaHandler LuaHandler::store(lua_State* L, int index) {
    return LuaHandler(LuaRuntime::of(L).link(), toluafix_store_function(L, index, 0));
}

// release() empties the temporary handler, so its destructor leaves the returned id stored.
int LuaHandler::storeForEngine(lua_State* L, int index) { return store(L, index).release(); }

LuaHandler::LuaHandler(LuaHandler&& other) noexcept : LuaHandlerRef(std::move(other._link), other._id) {
    other._id = 0;
}

LuaHandler& LuaHandler::operator=(LuaHandler&& other) noexcept {
    // A self-move would otherwise reach the clearing of other._id below and lose the id without
    // releasing it.
    if (this == &other) return *this;
    // The same function handed over again is kept, not released and then held.
    if (other._id != _id || other._link != _link) reset();
    _link = std::move(other._link);
    _id = other._id;
    other._id = 0;
    return *this;
}

LuaHandler::~LuaHandler() { reset(); }

LuaHandler LuaHandler::duplicate() const {
    lua_State* L = state();
    if (!L) return LuaHandler();
    toluafix_push_function(L, _id);
    LuaHandler copy = store(L, -1);
    lua_pop(L, 1);
    return copy;
}

void LuaHandler::reset() noexcept {
    const int id = _id;
    // Taking the link into a local empties the handler before the release runs and keeps the link
    // alive until it is done.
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

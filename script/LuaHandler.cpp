/*
 * Keeps one id of a stored Lua function and gives it back through the engine's stack on reset,
 * destruction or overwriting by a different id. Moving empties the source, so one holder does the
 * release. The stack is looked up afresh each time; without a live state, calls answer 0 and a
 * reset merely drops the id.
 */
#include "script/LuaHandler.h"

#include <lua.hpp>

#include "script/LuaEngine.h"
#include "script/LuaStack.h"
#include "script/tolua_fix.h"

LuaStack* LuaHandler::stack() {
    LuaEngine* engine = LuaEngine::existingInstance();
    LuaStack* stack = engine ? engine->luaStack() : nullptr;
    return stack && stack->luaState() ? stack : nullptr;
}

LuaHandler LuaHandler::adopt(int functionId) noexcept { return LuaHandler(functionId); }

LuaHandler LuaHandler::store(lua_State* L, int index) {
    return LuaHandler(toluafix_store_function(L, index, 0));
}

LuaHandler::LuaHandler(LuaHandler&& other) noexcept : _id(other._id) { other._id = 0; }

LuaHandler& LuaHandler::operator=(LuaHandler&& other) noexcept {
    if (this == &other) return *this;
    // The same id handed over again is kept, not released and then held.
    if (other._id != _id) reset();
    _id = other._id;
    other._id = 0;
    return *this;
}

LuaHandler::~LuaHandler() { reset(); }

void LuaHandler::reset() noexcept {
    const int id = _id;
    // Cleared before the release, so a nested reset finds nothing to release again.
    _id = 0;
    if (id <= 0) return;
    if (LuaStack* s = stack()) s->releaseHandler(id);
}

// Gives up the id without releasing it; the caller then owns it.
int LuaHandler::release() noexcept {
    const int id = _id;
    _id = 0;
    return id;
}

int LuaHandler::call(int argCount) const {
    LuaStack* s = stack();
    if (!s) return 0;
    if (_id > 0) return s->callHandler(_id, argCount);
    // Nothing to call: the arguments go all the same.
    lua_State* L = s->luaState();
    const int top = lua_gettop(L);
    // With 5 values and argCount 2 the top becomes 3; argCount 9 is cut to 5.
    lua_settop(L, top - (argCount < 0 ? 0 : argCount > top ? top : argCount));
    return 0;
}

int LuaHandler::callWithIntegers(std::initializer_list<int> integers) const {
    LuaStack* s = stack();
    if (!s || _id <= 0) return 0;
    lua_State* L = s->luaState();
    const int level = s->openDelivery(_id);
    for (int value : integers) lua_pushinteger(L, value);
    // The count must match the integers pushed since openDelivery: {3, 7} passes 2.
    return s->closeDelivery(level, static_cast<int>(integers.size()));
}

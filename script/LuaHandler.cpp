#include "script/LuaHandler.h"

#include <lua.hpp>

#include "engine/base/Log.h"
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
    _id = 0;
    if (id <= 0) return;
    if (LuaStack* s = stack()) s->releaseHandler(id);
}

int LuaHandler::release() noexcept {
    const int id = _id;
    _id = 0;
    return id;
}

int LuaHandler::call(int argCount) const {
    const int id = _id;
    LuaStack* s = stack();
    if (!s) return 0;
    lua_State* L = s->luaState();
    const int top = lua_gettop(L);
    if (argCount > top) argCount = top;
    if (argCount < 0) argCount = 0;
    const int base = top - argCount;
    int result = 0;
    if (id > 0 && s->putHandler(id)) {
        lua_insert(L, base + 1);
        result = s->callFunction(argCount);
        // A protected call consumes the function and its arguments; anything
        // else left here is a fault of the call path, which must not shift
        // the caller's slots.
        if (lua_gettop(L) != base) veng::log("LuaHandler: handler %d left the Lua stack unbalanced", id);
    }
    lua_settop(L, base);
    return result;
}

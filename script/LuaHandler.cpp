#include "script/LuaHandler.h"

#include <utility>

#include <lua.hpp>

#include "engine/base/Log.h"
#include "script/LuaEngine.h"
#include "script/LuaRuntime.h"
#include "script/LuaStack.h"
#include "script/tolua_fix.h"

LuaStack* LuaHandler::stack() {
    LuaEngine* engine = LuaEngine::existingInstance();
    LuaStack* stack = engine ? engine->luaStack() : nullptr;
    return stack && stack->luaState() ? stack : nullptr;
}

LuaHandler::LuaHandler(std::shared_ptr<LuaStateLink> link, int id) noexcept
    : _link(id > 0 ? std::move(link) : nullptr), _id(id > 0 && _link ? id : 0) {}

LuaHandler LuaHandler::adopt(int functionId) noexcept {
    LuaStack* s = stack();
    if (functionId <= 0 || !s) return LuaHandler();
    return LuaHandler(LuaRuntime::of(s->luaState()).link(), functionId);
}

LuaHandler LuaHandler::store(lua_State* L, int index) {
    const int id = toluafix_store_function(L, index, 0);
    if (id <= 0) return LuaHandler();
    return LuaHandler(LuaRuntime::of(L).link(), id);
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

lua_State* LuaHandler::state() const noexcept { return _link ? _link->state : nullptr; }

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
    const int id = _id;
    // The arguments lie on the handler's own state, called through its host
    // stack; an empty handler's lie on the engine's.
    lua_State* L = state();
    LuaStack* s = _link ? _link->stack : nullptr;
    if (!L) {
        s = stack();
        L = s ? s->luaState() : nullptr;
    }
    if (!L) return 0;
    const int top = lua_gettop(L);
    if (argCount > top) argCount = top;
    if (argCount < 0) argCount = 0;
    const int base = top - argCount;
    int result = 0;
    if (id > 0 && s && s->putHandler(id)) {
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

#pragma once
// How the client's Lua classes hand a script's function to a service: as the
// service's C++ callback, which puts the callback's values on the script
// engine's stack and calls the owned handler with them (its level kept).
//
// Copies of the callback share the handler, which is released with the last
// of them: a service that drops or replaces the callback releases the
// function. An empty handler gives an empty callback, the services' "none".
// Once the script engine is gone the callback does nothing.

#include <functional>
#include <memory>
#include <utility>

#include "runtime/LuaHandler.h"
#include "script/LuaEngine.h"
#include "script/LuaStack.h"

namespace client_binding {

// `push(stack, values...)` puts the values on `stack` and returns how many.
template <class... Args, class Push>
std::function<void(Args...)> lua_callback(LuaHandler handler, Push push) {
    if (!handler) return {};
    auto shared = std::make_shared<LuaHandler>(std::move(handler));
    return [shared, push](Args... values) {
        LuaStack* stack = LuaEngine::existingStack();
        if (!stack) return;
        shared->call(push(stack, values...));
    };
}

}  // namespace client_binding

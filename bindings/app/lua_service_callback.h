#pragma once
// How the client's Lua classes hand a script's function to a service: as the
// service's C++ callback, which puts the callback's values on the handler's
// own state and calls the owned handler with them there (its level kept).
//
// Copies of the callback share the handler, which is released with the last
// of them: a service that drops or replaces the callback releases the
// function. An empty handler gives an empty callback, the services' "none".
// Once the handler's state has closed the callback does nothing.

#include <functional>
#include <memory>
#include <utility>

#include "runtime/LuaHandler.h"

namespace client_binding {

// `push(L, values...)` puts the values on L and returns how many.
template <class... Args, class Push>
std::function<void(Args...)> lua_callback(LuaHandler handler, Push push) {
    if (!handler) return {};
    auto shared = std::make_shared<LuaHandler>(std::move(handler));
    return [shared, push](Args... values) {
        lua_State* L = shared->state();
        if (!L) return;
        shared->call(push(L, values...));
    };
}

}  // namespace client_binding

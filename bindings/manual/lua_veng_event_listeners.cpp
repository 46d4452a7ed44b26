/*
 * Creates the custom and acceleration listeners for Lua and routes their engine callbacks back to
 * the Lua function. Each create makes a listener whose callback calls forward, then hand_over
 * files the function under that listener and kind. When the event fires, forward dispatches with
 * the same owner and kind, so the two must agree or the function is not found.
 */
#include "bindings/manual/lua_veng_event_listeners.h"

#include <optional>
#include <string>
#include <vector>

#include "bindings/auto/core/additions.h"
#include "bindings/auto/core/event_listeners.h"
#include "engine/base/EventListener.h"
#include "engine/base/ScriptEvents.h"
#include "engine/base/ScriptSupport.h"
#include "runtime/HandWritten.h"
#include "runtime/conversions/NumberNarrowing.h"
#include "script/HandlerKinds.h"
#include "script/ScriptHandlerMgr.h"

namespace event_listeners {

// The data record lives on this stack frame, as do the argument records some callers pass, so the
// handler must be done with them when the dispatch returns.
int forward(veng::Ref* listener, int kind, void* args) {
    veng::HandlerEventData data{owner(listener), args};
    return veng::ScriptEngineManager::getInstance()->getScriptEngine()->dispatchHandlerEvent(kind, &data);
}

}  // namespace event_listeners

using event_listeners::forward;
using event_listeners::owner;

namespace {

// The listener that its init `made`, with `function` filed as its handler of
// `kind`; one that did not init is released, and null is answered.
template <class Listener>
Listener* hand_over(lua_State* L, Listener* listener, bool made, LuaHandler function, int kind) {
    // After a failed init the reference from new is the one to give up, so release is enough. The
    // function was taken by value and never filed, so it goes with the parameter.
    if (!made) {
        listener->release();
        return nullptr;
    }
    listener->autorelease();
    ScriptHandlerMgr::of(L).setHandler(owner(listener), std::move(function), kind);
    return listener;
}

}  // namespace

// cc.EventListenerCustom:create(name, function): a name that is not a string
// or number is the empty name.
int lua_veng_EventListenerCustom_create(lua_State* L) {
    static constexpr binding::Binding b{"cc.EventListenerCustom:create",
                                        "lua_veng_EventListenerCustom_create", binding::Form::HandWritten,
                                        true, 2};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<binding::Maybe<std::string>, LuaHandler>(
            [&](std::optional<std::string> name, LuaHandler& function) {
                auto* listener = new veng::EventListenerCustom();
                // The callback captures the listener as a bare pointer because the listener itself
                // holds the callback; retaining it there would make a cycle that keeps it alive
                // for good.
                const bool made =
                    listener->init(name.value_or(std::string()), [listener](veng::EventCustom* event) {
                        forward(listener, veng::HANDLER_LISTENER_CUSTOM, event);
                    });
                return hand_over(c.L, listener, made, std::move(function), veng::HANDLER_LISTENER_CUSTOM);
            });
    });
}

int lua_veng_EventListenerAcceleration_create(lua_State* L) {
    static constexpr binding::Binding b{"cc.EventListenerAcceleration:create",
                                        "lua_veng_EventListenerAcceleration_create",
                                        binding::Form::HandWritten, true, 1};
    return binding::call(L, b, [](binding::Call& c) {
        return c.list<LuaHandler>([&](LuaHandler& function) {
            auto* listener = new veng::EventListenerAcceleration();
            const bool made =
                listener->init([listener](veng::Acceleration* acceleration, veng::Event* event) {
                    // The two engine arguments are packed into one record because forward carries
                    // a single pointer; the custom listener has one argument and passes its event
                    // directly.
                    veng::AccelerationEventArgs args{acceleration, event};
                    forward(listener, veng::HANDLER_LISTENER_ACCELERATION, &args);
                });
            return hand_over(c.L, listener, made, std::move(function), veng::HANDLER_LISTENER_ACCELERATION);
        });
    });
}
